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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/MachineLoad.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"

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

// The settings a shot is taken with, as Settings' close hands them to the capture screen: the rear resolution
// ("RESOLUTIONSCALE": 0 is 1.2 MP, 3 is 12 MP, 4 is 48 MP) and RAW.
std::string settingsOf(int scale, bool raw)
{
    return "set SHOOTING_MODE 2\nset TIMERKEY 0\nset isAutoOnFromControlCenter false\nset RESOLUTIONSCALE "
        + std::to_string(scale) + "\nset RESOLUTIONCHANGED 1\nset Key_IsRawPhotosOn " + (raw ? "true" : "false")
        + "\ntap settingsButton\nwaitfor view settings-table\ntap settings-done\nwaitfor view captureButton\n";
}

std::vector<Shot> shots(bool smoke)
{
    const std::string opened = "waitfor camera\n";
    const std::string shutter = "waitfor camera\ntap captureButton\nwaitfor run-ended 600\nwaitfor photos 1 600\n";
    const int small = 0, twelve = 3, fortyEight = 4;
    // The 48MP Mode shortcut relaunches the capture screen in 48 MP with RAW on; the smoke run sets RAW on at its
    // small size instead.
    const std::string rawMode = smoke ? settingsOf(small, true) : settingsOf(twelve, false) + "shortcut 48MP Mode\n";
    const std::string lockScreen = "lockscreen open\nlockscreen waitfor camera\nlockscreen shutter\n"
                                   "lockscreen waitfor shots 1 600\nlockscreen waitfor run-ended 600\n"
                                   "lockscreen close\nwaitfor photos 1 600\n";
    return {
        {"12 MP", false, false, opened + settingsOf(smoke ? small : twelve, false) + shutter},
        {"48 MP, RAW off", true, false, opened + settingsOf(smoke ? small : fortyEight, false) + shutter},
        {"48 MP RAW (48MP Mode)", true, true, opened + rawMode + shutter},
        {"lock screen 48 MP RAW", true, true, opened + settingsOf(smoke ? small : fortyEight, true) + lockScreen},
    };
}

struct Run {
    bool ok = false;
    double wall = 0;        // seconds
    double processor = 0;   // seconds, user and system
    double peak = 0;        // bytes resident at most
    double folder = 0;      // bytes the photo's folder takes on the disk
    std::string why;        // what a failed run printed last
};

// The bytes the files under `folder` take on the disk, each file once however many names it has.
double bytesOnDisk(const fs::path& folder)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    double bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat status;
        if (::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && seen.insert({status.st_dev, status.st_ino}).second)
            bytes += double(status.st_blocks) * 512;
    }
    return bytes;
}

std::string lastLine(const fs::path& file)
{
    std::ifstream lines(file);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.rfind("zentrix debug:", 0) != 0)
            last = line;
    return last;
}

Run runShot(const fs::path& zentrix, const Shot& shot, const fs::path& folder)
{
    fs::remove_all(folder);
    for (const char* part : {"home", "library", "user"})
        fs::create_directories(folder / part);
    const fs::path script = folder / "shot.zts";
    std::ofstream(script) << shot.script;
    Run run;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        run.why = "cannot start the application";
        return run;
    }
    if (pid == 0) {
        // As the script tests run it: a home and a photo library of its own, every wait a guard against a hang.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        setenv("HOME", (folder / "user").c_str(), 1);
        setenv("ZENTRIX_PHOTO_LIBRARY", (folder / "library").c_str(), 1);
        setenv("ZENTRIX_WAIT_LIMIT", "600", 1);
        if (!std::freopen((folder / "output.txt").c_str(), "w", stdout)
            || !std::freopen((folder / "log.txt").c_str(), "w", stderr))
            _exit(126);
        execl(zentrix.c_str(), zentrix.c_str(), "--device", "iPhone16,1", "--home", (folder / "home").c_str(),
              "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        run.why = "lost the application's process";
        return run;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.processor = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peak = double(usage.ru_maxrss) * 1024;
    run.folder = bytesOnDisk(folder / "home/Library/photos/0001/0001");
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.folder > 0;
    if (!run.ok)
        run.why =
            WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : lastLine(folder / "log.txt");
    return run;
}

struct Figures {
    double wall = 0, processor = 0, peak = 0, folder = 0;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}

int main(int argc, char** argv)
{
    const bool smoke = benchSmoke();
    // build/<preset>/bench/zentrix_app/shot_cost_bench: the build folder is two up.
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path zentrix =
        argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path().parent_path() / "tools/zentrix/zentrix";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : smoke ? 1 : 3;
    if (!fs::exists(zentrix)) {
        std::fprintf(stderr, "%s is missing\n", zentrix.c_str());
        return 1;
    }
    std::printf("one shot each on the iPhone 15 Pro, %d run%s a shot, each in a process of its own (load average "
                "%.1f)%s\n",
                runs, runs == 1 ? "" : "s", machineLoad(),
                smoke ? "; smoke run at 1.2 MP, its figures mean nothing" : "");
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
            const Run run = runShot(zentrix, shot, scratch.path() / "shot");
            if (!run.ok) {
                std::printf("%-24s failed: %s\n", shot.name, run.why.c_str());
                failed = true;
                continue;
            }
            walls.push_back(run.wall);
            processors.push_back(run.processor);
            shown.peak = std::max(shown.peak, run.peak);
            shown.folder = run.folder;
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
