// Prints, for one run on one disk, what a large photo library costs:
//   the start's pass over the library (recover) and the listing of every asset (assets)
//   adding one photo to it, per photo, which should cost what one record costs, not what the library holds
//   asking it whether it holds an asset made from a source, per question, beside the same in a library of one asset:
//   the answer should cost the same whatever the library holds
// The library is made as a long-used one looks: 100,000 assets (one in ten a live photo with its movie), each
// with files of its own, recorded in an index in the XML form earlier versions wrote (the first start may convert
// it, so it is timed on its own).
// Usage: photo_library_bench [folder on the disk to measure]   (default: the system's temporary folder)
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"
#include "bench/photos/LargeLibrary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/SourceIndex.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void fail(const char* what, const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    std::exit(1);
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
    makeLargeLibrary(folder, assets);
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

    // Questions by source, half of them for assets the library holds, in the large library and in one of one asset.
    const fs::path small = scratch.path() / "small";
    makeLargeLibrary(small, 1);
    const int questions = benchSmoke() ? 10 : 2000;
    auto secondsPerQuestion = [&](const fs::path& asked, int held) {
        photos::LibraryFolder answering(asked);
        (void)answering.recover();
        int answeredHeld = 0;
        const double seconds = secondsOf([&] {
            for (int i = 0; i < questions; ++i) {
                const int number = 1 + int((uint64_t(i) * 7919) % uint64_t(held));
                char source[96];
                std::snprintf(source, sizeof source, "photo %04d/%04d taken %.17g as %s", 1 + number / 1000,
                              1 + number % 1000, 1.6e9 + number * 60.0, i % 2 ? "unfiltered" : "filtered");
                answeredHeld += answering.holds({photos::sourceindex::Key::Kind::Source, source}) ? 1 : 0;
            }
        });
        if (answeredHeld != questions / 2)
            fail("holds", std::to_string(answeredHeld) + " of " + std::to_string(questions / 2) + " held");
        return seconds / questions;
    };
    const double largeQuestion = secondsPerQuestion(folder, assets), smallQuestion = secondsPerQuestion(small, 1);

    std::printf("library of %d assets, its index stored in the XML form\n", assets);
    std::printf("  first start's pass (recover)  %10.3f ms\n", firstStart * 1e3);
    std::printf("  start's pass (recover)        %10.3f ms (median of %d)\n", median(recovers) * 1e3, loads);
    std::printf("  listing every asset (assets)  %10.3f ms (median of %d)\n", median(listings) * 1e3, loads);
    std::printf("  adding a photo                %10.3f ms per photo (mean of %d; slowest %.3f ms)\n",
                total / adds * 1e3, adds, *std::max_element(added.begin(), added.end()) * 1e3);
    std::printf("  start's pass and listing after the adds %10.3f ms\n", reloaded * 1e3);
    std::printf("  asking whether it holds an asset made from a source %8.3f ms per question (mean of %d), %.3f ms "
                "in a library of one asset\n",
                largeQuestion * 1e3, questions, smallQuestion * 1e3);
    return 0;
}
