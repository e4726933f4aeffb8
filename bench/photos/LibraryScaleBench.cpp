// What a large photo library costs the application, as a person meets it on the simulated iPhone 15 Pro: the start
// (the application opened on the camera, then quit) and a shot with auto-save on (one photo, saved to the library
// before the camera takes touches again), each the application run with a script in a child process of its own, with
// an empty photo library and with one of 100,000 photos (made as a long-used one looks, bench/photos/LargeLibrary.h,
// and opened once before the runs, as the first start of this version leaves it). Each figure is the processor time
// (user and system) of the whole run; the library's cost is the large library's figure less the empty one's, measured
// in the same run of the benchmark. Aims: a shot with auto-save costs at most 2 processor seconds more with the large
// library than with none, and so does the start. The exit status is non-zero when a run fails or a shot's photo does
// not reach the library once.
//
//   library_scale_bench [<zentrix executable> [<runs of each figure>]]
//
// Without arguments the executable is found from this program's place in the build folder and each figure is the
// median of three runs. The smoke run ($ZENTRIX_BENCH_SMOKE) makes a library of 20 photos and runs each once.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"
#include "bench/photos/LargeLibrary.h"
#include "bench/zentrix_app/ApplicationRun.h"
#include "platform/photos/LibraryFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double extraSecondsAim = 2;
constexpr char device[] = "iPhone15,2";

struct Task {
    const char* name;
    std::string script;
    bool shoots;   // the run adds one photo to the library
};

std::vector<Task> tasks()
{
    const std::string opened = "waitfor camera 600\n";
    // The camera takes touches again once the auto-save has handed the run's photos to the library.
    return {
        {"start", opened, false},
        {"shot with auto-save",
         opened
             + "set AUTOSAVE true\nset SHOOTING_MODE 2\nset TIMERKEY 0\n"
               "tap captureButton\nwaitfor run-ended 600\nwaitfor photos 1 600\nwaitfor camera 600\n",
         true},
    };
}

struct Library {
    const char* name;
    fs::path folder;   // the runs' folder: its "library" is the photo library, its "home" made afresh for each run
    int photos;
};

}

int main(int argc, char** argv)
{
    const bool smoke = benchSmoke();
    const fs::path zentrix = applicationToRun(argc, argv);
    if (zentrix.empty())
        return 1;
    const int runs = runsAsked(argc, argv, smoke);
    const BenchFolder scratch("zentrix-library-scale");
    const int large = smoke ? 20 : 100'000;
    std::vector<Library> libraries = {{"empty library", scratch.path() / "empty", 0},
                                      {"large library", scratch.path() / "large", large}};
    makeLargeLibrary(libraries[1].folder / "library", large);
    if (auto opened = photos::LibraryFolder(libraries[1].folder / "library").recover(); !opened) {
        std::fprintf(stderr, "cannot open the large library: %s\n", opened.error().message.c_str());
        return 1;
    }
    printRunsHeading(("the start and a shot with auto-save, with an empty photo library and one of "
                      + std::to_string(large) + " photos, on the iPhone 15 Pro")
                         .c_str(),
                     "figure", runs, false);
    if (smoke)
        std::printf("smoke run with a library of %d photos: its figures mean nothing\n", large);
    std::printf("%-22s %-14s %12s %14s\n", "run", "library", "wall (s)", "processor (s)");
    std::fflush(stdout);

    bool failed = false;
    const std::vector<Task> all = tasks();
    std::vector<std::vector<double>> processor(all.size(), std::vector<double>(libraries.size(), 0));
    for (size_t t = 0; t < all.size(); ++t) {
        for (size_t l = 0; l < libraries.size(); ++l) {
            Library& library = libraries[l];
            std::vector<double> walls, processors;
            for (int i = 0; i < runs; ++i) {
                fs::remove_all(library.folder / "home");
                fs::remove_all(library.folder / "user");
                const ApplicationRun run = runApplication(zentrix, library.folder, all[t].script, device);
                const int held = int(photos::LibraryFolder(library.folder / "library").assets().size());
                if (!run.ok || held != library.photos + (all[t].shoots ? 1 : 0)) {
                    std::printf("%-22s %-14s failed: %s\n", all[t].name, library.name,
                                run.ok ? ("the library holds " + std::to_string(held) + " photos, not "
                                          + std::to_string(library.photos + (all[t].shoots ? 1 : 0)))
                                             .c_str()
                                       : run.why.c_str());
                    failed = true;
                    library.photos = held;
                    continue;
                }
                library.photos = held;
                walls.push_back(run.wall);
                processors.push_back(run.processor);
            }
            if (walls.empty())
                continue;
            processor[t][l] = median(processors);
            std::printf("%-22s %-14s %12.2f %14.2f\n", all[t].name, library.name, median(walls), processor[t][l]);
            std::fflush(stdout);
        }
    }

    std::printf("aims:\n");
    for (size_t t = 0; t < all.size(); ++t) {
        if (processor[t][0] == 0 || processor[t][1] == 0)
            continue;
        const double extra = processor[t][1] - processor[t][0];
        std::printf("  %-22s %.2f processor s more with %d photos than with none, aim <= %.0f s: %s\n", all[t].name,
                    extra, large, extraSecondsAim, verdict(extra <= extraSecondsAim));
    }
    return failed ? 1 : 0;
}
