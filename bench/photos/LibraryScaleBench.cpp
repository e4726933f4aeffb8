// What a large photo library costs the application, as a person meets it on the simulated iPhone 15 Pro: the start
// (the application opened on the camera, then quit) and a shot with auto-save on (one photo, saved to the library
// before the camera takes touches again), each the application run with a script in a child process of its own, with
// an empty photo library and with one of 100,000 photos (made as a long-used one looks, bench/photos/LargeLibrary.h).
// The large library is met two ways: at a later start, as the first start of this version left it, and at a first
// start, as a version before its index of sources left it (or one whose index of sources went): the same library with
// that index taken out before each run, which the run makes again.
//
// Each figure is the processor time (user and system) of the whole run, and when the camera showed its first frames
// (the script's screenshot of it) counted from the start; the library's cost is the large library's figure less the
// empty one's, measured in the same run of the benchmark. Aims: the camera shows as soon as with an empty library
// (within half a second), and a start and a shot with auto-save each cost at most 2 processor seconds more with the
// large library than with none, its first start included. The exit status is non-zero when a run fails or a shot's
// photo does not reach the library once.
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
#include "platform/photos/SourceIndex.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double extraSecondsAim = 2;
constexpr double cameraLaterAim = 0.5;
constexpr char device[] = "iPhone15,2";
constexpr char cameraShot[] = "camera.png";

struct Task {
    const char* name;
    std::string script;
    bool shoots;   // the run adds one photo to the library
};

std::vector<Task> tasks()
{
    // The screenshot's time is when the camera showed.
    const std::string opened = std::string("waitfor camera 600\nscreenshot ") + cameraShot + "\n";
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
    fs::path folder;        // the runs' folder: its "library" is the photo library, its "home" made afresh for each run
    bool withoutItsTable;   // its index of sources taken out before each run
    int photos;
};

struct Figures {
    double processor = 0;
    double camera = 0;   // seconds from the start until the camera showed
};

// Seconds from `started` to the last change of `file`; 0 when there is none.
double secondsUntilWritten(const fs::path& file, std::chrono::system_clock::time_point started)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return 0;
    const auto written =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return std::chrono::duration<double>(written - started).count();
}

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
    const fs::path largeFolder = scratch.path() / "large";
    std::vector<Library> libraries = {{"empty", scratch.path() / "empty", false, 0},
                                      {"large, later start", largeFolder, false, large},
                                      {"large, first start", largeFolder, true, large}};
    makeLargeLibrary(largeFolder / "library", large);
    if (auto opened = photos::LibraryFolder(largeFolder / "library").recover(); !opened) {
        std::fprintf(stderr, "cannot open the large library: %s\n", opened.error().message.c_str());
        return 1;
    }
    printRunsHeading(("the start and a shot with auto-save, with an empty photo library and one of "
                      + std::to_string(large) + " photos, on the iPhone 15 Pro")
                         .c_str(),
                     "figure", runs, false);
    if (smoke)
        std::printf("smoke run with a library of %d photos: its figures mean nothing\n", large);
    std::printf("%-22s %-20s %10s %12s %14s\n", "run", "library", "wall (s)", "camera (s)", "processor (s)");
    std::fflush(stdout);

    bool failed = false;
    const std::vector<Task> all = tasks();
    std::vector<std::vector<Figures>> figures(all.size(), std::vector<Figures>(libraries.size()));
    for (size_t t = 0; t < all.size(); ++t) {
        for (size_t l = 0; l < libraries.size(); ++l) {
            Library& library = libraries[l];
            const fs::path photoLibrary = library.folder / "library";
            std::vector<double> walls, cameras, processors;
            for (int i = 0; i < runs; ++i) {
                fs::remove_all(library.folder / "home");
                fs::remove_all(library.folder / "user");
                fs::remove(library.folder / cameraShot);
                if (library.withoutItsTable)
                    fs::remove(photoLibrary / photos::sourceindex::kFileName);
                const auto started = std::chrono::system_clock::now();
                const ApplicationRun run = runApplication(zentrix, library.folder, all[t].script, device);
                const int held = int(photos::LibraryFolder(photoLibrary).assets().size());
                const int expected = library.photos + (all[t].shoots ? 1 : 0);
                if (!run.ok || held != expected) {
                    std::printf("%-22s %-20s failed: %s\n", all[t].name, library.name,
                                run.ok ? ("the library holds " + std::to_string(held) + " photos, not "
                                          + std::to_string(expected))
                                             .c_str()
                                       : run.why.c_str());
                    failed = true;
                } else {
                    walls.push_back(run.wall);
                    cameras.push_back(secondsUntilWritten(library.folder / cameraShot, started));
                    processors.push_back(run.processor);
                }
                // The large library's two ways share its folder: each run's photo is there for the next.
                for (Library& other : libraries)
                    if (other.folder == library.folder)
                        other.photos = held;
            }
            if (walls.empty())
                continue;
            figures[t][l] = {median(processors), median(cameras)};
            std::printf("%-22s %-20s %10.2f %12.2f %14.2f\n", all[t].name, library.name, median(walls),
                        figures[t][l].camera, figures[t][l].processor);
            std::fflush(stdout);
        }
    }

    std::printf("aims:\n");
    for (size_t t = 0; t < all.size(); ++t) {
        const Figures& none = figures[t][0];
        for (size_t l = 1; l < libraries.size(); ++l) {
            const Figures& with = figures[t][l];
            if (none.processor == 0 || with.processor == 0)
                continue;
            const double extra = with.processor - none.processor;
            std::printf("  %-22s %-20s %.2f processor s more with %d photos than with none, aim <= %.0f s: %s\n",
                        all[t].name, libraries[l].name, extra, large, extraSecondsAim,
                        verdict(extra <= extraSecondsAim));
            const double later = with.camera - none.camera;
            std::printf("  %-22s %-20s the camera showed after %.2f s, %.2f s with none, aim <= %.1f s later: %s\n",
                        all[t].name, libraries[l].name, with.camera, none.camera, cameraLaterAim,
                        verdict(later <= cameraLaterAim));
        }
    }
    return failed ? 1 : 0;
}
