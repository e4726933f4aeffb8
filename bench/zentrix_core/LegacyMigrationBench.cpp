// The one-time move of an old version's photo lists, on hostile lists: 100,000 names in 100,000 folders that each
// span the whole list, the names' files mostly gone (every hundredth there), as a settings file of some megabytes
// holds them. Prints the time of the move and the process's peak memory; the move must stay linear in the lists'
// length, which a second run on a tenth of the lists shows (the times' ratio near 10, not 100).
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/AppDelegate/LegacyPhotoMigration.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Seconds the move of `count` names in `count` folders takes; -1 when it moved other than the files there.
double timedMove(const std::filesystem::path& home, int count)
{
    const std::filesystem::path library = home / ("library-" + std::to_string(count));
    std::filesystem::create_directories(library);
    plist::Array names, folders;
    int present = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = "IMG_" + std::to_string(i) + ".jpg";
        names.push_back(name);
        if (i % 100 == 0) {
            std::ofstream(library / name) << "\xff\xd8\xff photo";   // a JPEG's signature: the move takes pictures only
            ++present;
        }
    }
    for (int i = 0; i < count; ++i)
        folders.push_back(plist::Dict{{"StartName", names.front()}, {"EndName", names.back()}});
    UserDefaults defaults(library / "settings.plist");
    defaults.setObject(names, keys::imageNamesArray);
    defaults.setObject(names, keys::fullImageNamesArray);
    defaults.setObject(folders, keys::foldersArrayNew);
    PhotoManager store(library / "photos");

    const double start = now();
    const legacy::MigrationOutcome outcome = legacy::updateDB(defaults, store, library);
    const double seconds = now() - start;
    return outcome.moved == present ? seconds : -1;
}

}

int main()
{
    const int count = benchSmoke() ? 1000 : 100000;
    const BenchFolder folder("zentrix-legacy-migration-bench");
    zlog::setSink([](zlog::Level, std::string_view) {});   // a line for each gone name is not what is timed
    const double tenth = timedMove(folder.path(), count / 10);
    const double whole = timedMove(folder.path(), count);
    if (tenth < 0 || whole < 0) {
        std::fprintf(stderr, "error: the move did not move the photos that were there\n");
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("legacy lists of %d names x %d folders: moved in %.3f s (a tenth of them: %.3f s, ratio %.1f); "
                "peak memory %.0f MB\n",
                count, count, whole, tenth, tenth > 0 ? whole / tenth : 0.0, double(usage.ru_maxrss) / 1024);
    return 0;
}
