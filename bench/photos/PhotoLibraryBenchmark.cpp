// Prints, for one run on one disk, what a large photo library costs:
//   the start's pass over the library (recover) and the listing of every asset (assets)
//   adding one photo to it, per photo, which should cost what one record costs, not what the library holds
// The library is made as a long-used one looks: 100,000 assets (one in ten a live photo with its movie), each
// with files of its own, recorded in an index in the XML form earlier versions wrote (the first start may convert
// it, so it is timed on its own).
// Usage: photo_library_bench [folder on the disk to measure]   (default: the system's temporary folder)
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeSmallFile(const fs::path& path)
{
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "\xff\xd8\xff\xd9", 4) != 4 || ::close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void fail(const char* what, const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    std::exit(1);
}

// `count` assets, their files in place and their records in the index.
void makeLibrary(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    plist::Array records;
    records.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        char photo[32], movie[32];
        std::snprintf(photo, sizeof photo, "IMG_%04d.JPG", i);
        std::snprintf(movie, sizeof movie, "IMG_%04d.MOV", i);
        photos::Asset asset{photos::libraryindex::newLocalIdentifier(),
                            photos::MediaType::Image,
                            1.6e9 + i * 60.0,
                            std::nullopt,
                            {{photos::ResourceType::Photo, photo, folder / photo}}};
        writeSmallFile(folder / photo);
        if (i % 2 == 0)
            asset.location = photos::Location{48.85 + i * 1e-6, 2.35, 35.0};
        if (i % 10 == 0) {
            asset.resources.push_back({photos::ResourceType::PairedVideo, movie, folder / movie});
            writeSmallFile(folder / movie);
        }
        records.push_back(photos::libraryindex::recordOf(asset));
    }
    // As earlier versions stored it: the index in the XML form.
    const plist::Dict index{{"version", 1}, {"assets", std::move(records)}};
    if (auto written = plist::writeFile(folder / photos::libraryindex::kFileName, index, plist::Format::Xml); !written)
        fail("cannot write the index", written.error().message);
}

photos::PreparedAsset newPhoto(int i)
{
    photos::PreparedAsset prepared;
    prepared.localIdentifier = photos::libraryindex::newLocalIdentifier();
    prepared.creationDate = 1.7e9 + i;
    prepared.location = photos::Location{48.85, 2.35, 35.0};
    prepared.files.push_back({photos::ResourceType::Photo, "JPG", plist::Data(64 * 1024, 0xd8)});
    return prepared;
}

}

int main(int argc, char** argv)
{
    zlog::setSink([](zlog::Level level, std::string_view line) {
        if (level >= zlog::Level::Warning)
            std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
    const BenchFolder scratch("zentrix-photo-library-bench", argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path());
    const int assets = benchSmoke() ? 20 : 100'000, adds = benchSmoke() ? 2 : 20, loads = benchSmoke() ? 1 : 5;
    const fs::path folder = scratch.path() / "library";
    makeLibrary(folder, assets);
    photos::LibraryFolder library(folder);

    const double firstStart = secondsOf([&] {
        if (auto recovered = library.recover(); !recovered)
            fail("recover", recovered.error().message);
    });
    std::vector<double> recovers, listings;
    size_t listed = 0;
    for (int round = 0; round < loads; ++round) {
        recovers.push_back(secondsOf([&] {
            if (auto recovered = library.recover(); !recovered)
                fail("recover", recovered.error().message);
        }));
        listings.push_back(secondsOf([&] { listed = library.assets().size(); }));
    }
    if (listed != size_t(assets))
        fail("assets", "listed " + std::to_string(listed) + " of " + std::to_string(assets));

    std::vector<double> added;
    for (int i = 0; i < adds; ++i) {
        std::vector<photos::PreparedAsset> one;
        one.push_back(newPhoto(i));
        added.push_back(secondsOf([&] {
            if (auto result = library.add(std::move(one)); !result)
                fail("add", result.error().message);
        }));
    }
    double total = 0;
    for (double seconds : added)
        total += seconds;
    if (library.assets().size() != size_t(assets + adds))
        fail("assets", "the added photos are not all listed");
    // After the adds, as the next start finds the library.
    const double reloaded = secondsOf([&] {
        if (auto recovered = library.recover(); !recovered)
            fail("recover", recovered.error().message);
        listed = library.assets().size();
    });

    std::printf("library of %d assets, its index stored in the XML form\n", assets);
    std::printf("  first start's pass (recover)  %10.3f ms\n", firstStart * 1e3);
    std::printf("  start's pass (recover)        %10.3f ms (median of %d)\n", median(recovers) * 1e3, loads);
    std::printf("  listing every asset (assets)  %10.3f ms (median of %d)\n", median(listings) * 1e3, loads);
    std::printf("  adding a photo                %10.3f ms per photo (mean of %d; slowest %.3f ms)\n",
                total / adds * 1e3, adds, *std::max_element(added.begin(), added.end()) * 1e3);
    std::printf("  start's pass and listing after the adds %10.3f ms\n", reloaded * 1e3);
    return 0;
}
