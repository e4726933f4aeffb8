// What one photo costs as a person takes it on the simulated iPhone 15 Pro: a 12 MP photo, a 48 MP photo with RAW
// off, a 48 MP RAW photo (the 48MP Mode shortcut) and a 48 MP RAW photo of the lock-screen capture. Each shot is the
// application run with a script of its own (open the camera, one shot, wait for the photo in the store) in a child
// process, so that shots never share a peak: its peak resident memory (wait4's ru_maxrss), the script's wall and
// processor time, and the bytes the photo's folder takes on the disk (a file under two names counted once). Each
// figure stands beside its aim: every 48 MP shot at 1.2 GB or less, a RAW photo's folder at 150 MB or less, and the
// RAW shot's time within twice the processed 48 MP shot's. The exit status is non-zero when a run fails.
//
//   shot_cost_bench [<zentrix executable> [<runs of each shot>]]
//
// Without arguments the executable is found from this program's place in the build folder and each shot runs three
// times (the median time and the highest peak are shown). The smoke run ($ZENTRIX_BENCH_SMOKE) takes each shot
// once at the smallest size Settings offers (1.2 MP), RAW included.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"
#include "bench/zentrix_app/ApplicationRun.h"

namespace {

namespace fs = std::filesystem;

constexpr double gigabyte = 1e9;
constexpr double megabyte = 1e6;
constexpr double peakAim = 1.2 * gigabyte;
constexpr double rawFolderAim = 150 * megabyte;

struct Shot {
    const char* name;
    bool fortyEight;   // the shot's aims are a 48 MP shot's
    bool raw;
    std::string script;
};

std::vector<Shot> shots(bool smoke)
{
    const std::string opened = "waitfor camera\n";
    const std::string shutter = "waitfor camera\ntap captureButton\nwaitfor run-ended 600\nwaitfor photos 1 600\n";
    const int small = 0, twelve = 3, fortyEight = 4;
    // The 48MP Mode shortcut relaunches the capture screen in 48 MP with RAW on; the smoke run sets RAW on at its
    // small size instead.
    const std::string rawMode =
        smoke ? cameraSettingsScript(small, true) : cameraSettingsScript(twelve, false) + "shortcut 48MP Mode\n";
    const std::string lockScreen = "lockscreen open\nlockscreen waitfor camera\nlockscreen shutter\n"
                                   "lockscreen waitfor shots 1 600\nlockscreen waitfor run-ended 600\n"
                                   "lockscreen close\nwaitfor photos 1 600\n";
    return {
        {"12 MP", false, false, opened + cameraSettingsScript(smoke ? small : twelve, false) + shutter},
        {"48 MP, RAW off", true, false, opened + cameraSettingsScript(smoke ? small : fortyEight, false) + shutter},
        {"48 MP RAW (48MP Mode)", true, true, opened + rawMode + shutter},
        {"lock screen 48 MP RAW", true, true,
         opened + cameraSettingsScript(smoke ? small : fortyEight, true) + lockScreen},
    };
}

struct Run {
    ApplicationRun run;
    double folder = 0;   // bytes the photo's folder takes on the disk
};

Run runShot(const fs::path& zentrix, const Shot& shot, const fs::path& folder)
{
    fs::remove_all(folder);
    Run shotRun{runApplication(zentrix, folder, shot.script, "iPhone16,1")};
    shotRun.folder = bytesOnDisk(folder / "home/Library/photos/0001/0001");
    if (shotRun.run.ok && shotRun.folder == 0) {
        shotRun.run.ok = false;
        shotRun.run.why = "no photo in the store";
    }
    return shotRun;
}

struct Figures {
    double wall = 0, processor = 0, peak = 0, folder = 0;
};

}

int main(int argc, char** argv)
{
    const bool smoke = benchSmoke();
    const fs::path zentrix = applicationToRun(argc, argv);
    if (zentrix.empty())
        return 1;
    const int runs = runsAsked(argc, argv, smoke);
    printRunsHeading("one shot each on the iPhone 15 Pro", "shot", runs, smoke);
    std::printf("%-24s %12s %10s %12s %14s\n", "shot", "peak (GB)", "wall (s)", "processor (s)", "folder (MB)");
    std::fflush(stdout);

    const BenchFolder scratch("zentrix-shot-cost");
    const std::vector<Shot> all = shots(smoke);
    std::vector<Figures> figures;
    bool failed = false;
    for (const Shot& shot : all) {
        std::vector<double> walls, processors;
        Figures shown;
        for (int i = 0; i < runs; ++i) {
            const Run shotRun = runShot(zentrix, shot, scratch.path() / "shot");
            const ApplicationRun& run = shotRun.run;
            if (!run.ok) {
                std::printf("%-24s failed: %s\n", shot.name, run.why.c_str());
                failed = true;
                continue;
            }
            walls.push_back(run.wall);
            processors.push_back(run.processor);
            shown.peak = std::max(shown.peak, run.peak);
            shown.folder = shotRun.folder;
        }
        if (!walls.empty()) {
            shown.wall = median(walls);
            shown.processor = median(processors);
            std::printf("%-24s %12.2f %10.1f %12.1f %14.1f\n", shot.name, shown.peak / gigabyte, shown.wall,
                        shown.processor, shown.folder / megabyte);
        }
        figures.push_back(shown);
        std::fflush(stdout);
    }

    std::printf("aims:\n");
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].fortyEight || figures[i].peak == 0)
            continue;
        std::printf("  %-24s peak %.2f GB, aim <= %.1f GB: %s\n", all[i].name, figures[i].peak / gigabyte,
                    peakAim / gigabyte, verdict(figures[i].peak <= peakAim));
        if (all[i].raw)
            std::printf("  %-24s folder %.1f MB, aim <= %.0f MB: %s\n", all[i].name, figures[i].folder / megabyte,
                        rawFolderAim / megabyte, verdict(figures[i].folder <= rawFolderAim));
    }
    const Figures& processed = figures[1];
    const Figures& raw = figures[2];
    if (processed.wall > 0 && raw.wall > 0)
        std::printf("  %-24s %.1f s, %.2f times the processed 48 MP shot's %.1f s, aim <= 2: %s\n", all[2].name,
                    raw.wall, raw.wall / processed.wall, processed.wall, verdict(raw.wall <= 2 * processed.wall));
    return failed ? 1 : 0;
}
