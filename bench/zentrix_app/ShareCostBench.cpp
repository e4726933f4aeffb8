// What sharing one 48 MP photo costs on the simulated iPhone 15 Pro, a RAW photo (whose DNG is developed for each
// share) beside a processed one (a JPEG, decoded): the review opened on it and nothing shared, then mailed through
// the share sheet (its item the picture, attached as a JPEG; and with location tagging on, its item the photo's
// bytes), uploaded to the simulated Facebook, and exported as a movie (a frame made of it). The photo is shot once for
// each kind (the 48MP Mode shortcut for the RAW photo, 48 MP with RAW off for the processed one); each share is then
// the application run with a script on a copy of that home, in a child process of its own, so that shares never share a
// peak: its peak resident memory (wait4's ru_maxrss), and the script's wall and processor time. Each figure stands
// beside its aim: every share of the RAW photo at 1.2 GB or less, as a 48 MP shot, and no more than a few seconds (5)
// beyond the same share of the processed photo. The exit status is non-zero when a run fails.
//
//   share_cost_bench [<zentrix executable> [<runs of each share>]]
//
// Without arguments the executable is found from this program's place in the build folder and each share runs three
// times (the median time and the highest peak are shown). The smoke run ($ZENTRIX_BENCH_SMOKE) shoots the photos at
// the smallest size Settings offers (1.2 MP) and mails each once.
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
constexpr double peakAim = 1.2 * gigabyte;
constexpr double extraSecondsAim = 5;
constexpr char device[] = "iPhone16,1";

struct Kind {
    const char* name;
    std::string shot;   // the script that takes the photo
};

std::vector<Kind> kinds(bool smoke)
{
    const int small = 0, twelve = 3, fortyEight = 4;
    const std::string opened = "waitfor camera\n";
    const std::string shutter = "waitfor camera\ntap captureButton\nwaitfor run-ended 600\nwaitfor photos 1 600\n";
    const std::string rawMode =
        smoke ? cameraSettingsScript(small, true) : cameraSettingsScript(twelve, false) + "shortcut 48MP Mode\n";
    return {
        {"processed", opened + cameraSettingsScript(smoke ? small : fortyEight, false) + shutter},
        {"RAW", opened + rawMode + shutter},
    };
}

struct Share {
    const char* name;
    std::string script;
};

std::vector<Share> shares(bool smoke)
{
    // The review's first opening shows its "Quick Save" hint.
    const std::string review = "waitfor view libraryButton\ntap libraryButton\nwaitfor view alert.Ok 600\npress Ok\n"
                               "waitfor view review-photos\ntap review-select-all\n";
    const std::string sheet = "tap review-share\nwaitfor view activity.sheet 600\n";
    const Share mail{"Mail", review + sheet + "press Mail\nwaitfor mail 600\nmail send\n"};
    if (smoke)
        return {mail};
    return {
        {"review opened", review + "waitfor thumbnails review-photos 600\n"},
        mail,
        // Location tagging on: the sheet's items are the photos' bytes, and Mail develops the DNG itself.
        {"Mail, location on", "set IsGPSOn true\n" + mail.script},
        {"Facebook",
         "socialnetwork loggedin true\n" + review + sheet + "press Facebook\n"
             + "socialnetwork waitfor uploads 1 600\n"},
        {"Export as Video",
         review + sheet + "press Export as Video\nwaitfor view exportOptionsTable 600\n"
             + "tap exportVideoButton\nwaitfor view alert.BACK 600\n"},
    };
}

struct Figures {
    double wall = 0, processor = 0, peak = 0;
};

}

int main(int argc, char** argv)
{
    const bool smoke = benchSmoke();
    const fs::path zentrix = applicationToRun(argc, argv);
    if (zentrix.empty())
        return 1;
    const int runs = runsAsked(argc, argv, smoke);
    printRunsHeading("one 48 MP photo shared on the iPhone 15 Pro", "share", runs, smoke);
    std::fflush(stdout);

    const BenchFolder scratch("zentrix-share-cost");
    const std::vector<Kind> photos = kinds(smoke);
    for (const Kind& kind : photos) {
        const ApplicationRun shot = runApplication(zentrix, scratch.path() / kind.name, kind.shot, device);
        if (!shot.ok) {
            std::printf("the %s photo could not be taken: %s\n", kind.name, shot.why.c_str());
            return 1;
        }
    }

    std::printf("%-18s %-10s %12s %10s %14s\n", "share", "photo", "peak (GB)", "wall (s)", "processor (s)");
    std::fflush(stdout);
    const std::vector<Share> all = shares(smoke);
    // figures[share][kind]
    std::vector<std::vector<Figures>> figures(all.size(), std::vector<Figures>(photos.size()));
    bool failed = false;
    for (size_t s = 0; s < all.size(); ++s) {
        for (size_t k = 0; k < photos.size(); ++k) {
            std::vector<double> walls, processors;
            Figures& shown = figures[s][k];
            for (int i = 0; i < runs; ++i) {
                // A copy of the home the photo was shot in, its files' second names kept.
                const fs::path folder = scratch.path() / "share";
                fs::remove_all(folder);
                const std::string copy =
                    "cp -a '" + (scratch.path() / photos[k].name).string() + "' '" + folder.string() + "'";
                if (std::system(copy.c_str()) != 0) {
                    std::printf("cannot copy the %s photo's home\n", photos[k].name);
                    return 1;
                }
                const ApplicationRun run = runApplication(zentrix, folder, all[s].script, device);
                if (!run.ok) {
                    std::printf("%-18s %-10s failed: %s\n", all[s].name, photos[k].name, run.why.c_str());
                    failed = true;
                    continue;
                }
                walls.push_back(run.wall);
                processors.push_back(run.processor);
                shown.peak = std::max(shown.peak, run.peak);
            }
            if (walls.empty())
                continue;
            shown.wall = median(walls);
            shown.processor = median(processors);
            std::printf("%-18s %-10s %12.2f %10.1f %14.1f\n", all[s].name, photos[k].name, shown.peak / gigabyte,
                        shown.wall, shown.processor);
            std::fflush(stdout);
        }
    }

    std::printf("aims, the RAW photo's share beside the processed photo's:\n");
    for (size_t s = 0; s < all.size(); ++s) {
        const Figures& processed = figures[s][0];
        const Figures& raw = figures[s][1];
        if (raw.peak == 0 || processed.peak == 0)
            continue;
        std::printf("  %-18s peak %.2f GB (processed %.2f GB), aim <= %.1f GB: %s\n", all[s].name, raw.peak / gigabyte,
                    processed.peak / gigabyte, peakAim / gigabyte, verdict(raw.peak <= peakAim));
        std::printf("  %-18s %.1f s, %.1f s beyond the processed photo's %.1f s, aim <= %.0f s beyond: %s\n",
                    all[s].name, raw.wall, raw.wall - processed.wall, processed.wall, extraSecondsAim,
                    verdict(raw.wall - processed.wall <= extraSecondsAim));
    }
    return failed ? 1 : 0;
}
