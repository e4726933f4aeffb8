// Prints, for one run on one disk, the time of the photo store's operations next to their floor and the ratio:
//   addPhoto of a 3 MB photo           vs  writing the same bytes to a new file with open/write/close
//   reloadData of 10,000 photos in 100 groups  vs  `find` listing the same tree
//   clearInterruptedWrites (the start's pass) over the same photos  vs  the same `find`
// Usage: store_bench [folder on the disk to measure]   (default: the system's temporary folder)
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include "platform/foundation/Log.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void report(const char* what, double measured, const char* floorName, double floor, double aim)
{
    double ratio = measured / floor;
    std::printf("%-44s %9.3f ms   %-28s %9.3f ms   ratio %.2f (aim <= %.1f)%s\n", what, measured * 1e3, floorName,
                floor * 1e3, ratio, aim, ratio <= aim ? "" : "  MISSED");
}

plist::Dict captureMetadata()
{
    return {{"time", 1.7e9},
            {"gps",
             plist::Dict{{"Latitude", 48.85},
                         {"LatitudeRef", "N"},
                         {"Longitude", 2.35},
                         {"LongitudeRef", "E"},
                         {"Altitude", 35.0},
                         {"GPSVersion", "2.2.0.0"},
                         {"TimeStamp", "10:11:12.13"},
                         {"DateStamp", "2026:01:02"}}}};
}

void plainWrite(const fs::path& path, const plist::Data& bytes)
{
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::close(fd) != 0) {
        std::perror("plain write");
        std::exit(1);
    }
}

// Rounds alternate the two so that both see the same state of the disk and its cache.
void benchmarkAdding(const fs::path& scratch)
{
    plist::Data photo(3 * 1024 * 1024);
    std::mt19937 random(7);
    for (auto& byte : photo)
        byte = uint8_t(random());
    const plist::Dict metadata = captureMetadata();
    const int kRounds = benchSmoke() ? 1 : 15, kPerRound = benchSmoke() ? 1 : 8;

    std::vector<double> adds, writes;
    for (int round = 0; round < kRounds; ++round) {
        fs::path root = scratch / "add", plain = scratch / "plain";
        fs::remove_all(root);
        fs::remove_all(plain);
        fs::create_directories(plain);
        PhotoManager store(root);
        for (int i = 0; i < kPerRound; ++i) {
            adds.push_back(secondsOf([&] {
                if (!store.addPhoto(photo, metadata).ok())
                    std::exit(1);
            }));
            writes.push_back(secondsOf([&] { plainWrite(plain / std::to_string(i), photo); }));
        }
    }
    report("addPhoto, 3 MB photo", median(adds), "plain write of 3 MB", median(writes), 1.2);
}

void benchmarkLoading(const fs::path& scratch)
{
    const int kGroups = benchSmoke() ? 2 : 100, kPhotosPerGroup = benchSmoke() ? 2 : 100;
    fs::path root = scratch / "load";
    fs::remove_all(root);
    const plist::Data photo(200 * 1024, 0xd8);
    const std::string metadata =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>time</key><real>1.7e9</real></dict></plist>";
    for (int g = 1; g <= kGroups; ++g) {
        for (int p = 1; p <= kPhotosPerGroup; ++p) {
            fs::path folder = root / photofiles::folderName(g) / photofiles::folderName(p);
            fs::create_directories(folder);
            plainWrite(folder / photofiles::kPhoto, photo);
            plainWrite(folder / photofiles::kMetadata, plist::Data(metadata.begin(), metadata.end()));
        }
    }
    const std::string findCommand = "find '" + root.string() + "' > /dev/null";
    PhotoManager store(root);
    std::vector<double> loads, starts, finds;
    for (int round = 0; round < (benchSmoke() ? 1 : 11); ++round) {
        loads.push_back(secondsOf([&] { store.reloadData(); }));
        // A start also looks through every photo for what a dead writer left and says what it keeps in part.
        starts.push_back(secondsOf([&] { store.clearInterruptedWrites(); }));
        finds.push_back(secondsOf([&] {
            if (std::system(findCommand.c_str()) != 0) {
                std::fprintf(stderr, "find failed over %s\n", root.c_str());
                std::exit(1);
            }
        }));
    }
    if (store.allPhotos().size() != size_t(kGroups * kPhotosPerGroup)) {
        std::fprintf(stderr, "loaded %zu photos\n", store.allPhotos().size());
        std::exit(1);
    }
    report("reloadData, 10,000 photos in 100 groups", median(loads), "find over the same tree", median(finds), 3.0);
    report("clearInterruptedWrites, the same photos", median(starts), "find over the same tree", median(finds), 3.0);
}

}

int main(int argc, char** argv)
{
    zlog::setSink([](zlog::Level level, std::string_view line) {
        if (level >= zlog::Level::Warning)
            std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
    const BenchFolder scratch("zentrix-store-bench", argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path());
    benchmarkAdding(scratch.path());
    benchmarkLoading(scratch.path());
    return 0;
}
