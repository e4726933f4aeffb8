/*
 * Builds a synthetic photo library of `count` assets in `folder`. Each asset gets a photo file of
 * four bytes, and a plist record produced by libraryindex::recordOf. The records are collected
 * into one XML index, which is written last, so the index describes files that already exist. Any
 * write failure prints why and exits with status 1.
 */
#include "bench/photos/LargeLibrary.h"

#include "platform/foundation/PropertyList.h"
#include "platform/photos/LibraryIndex.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

}

void makeLargeLibrary(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    plist::Array records;
    records.reserve(size_t(count));
    // Numbering starts at 1, so names run from IMG_0001 upward, and numbers past 9999 simply
    // widen.
    for (int i = 1; i <= count; ++i) {
        char photo[32], movie[32], source[96];
        std::snprintf(photo, sizeof photo, "IMG_%04d.JPG", i);
        std::snprintf(movie, sizeof movie, "IMG_%04d.MOV", i);
        // For example, i = 1234 gives "photo 0002/0235 taken 1600074040 as unfiltered". %.17g
        // keeps the date exact.
        std::snprintf(source, sizeof source, "photo %04d/%04d taken %.17g as unfiltered", 1 + i / 1000, 1 + i % 1000,
                      1.6e9 + i * 60.0);
        photos::Asset asset{photos::libraryindex::newLocalIdentifier(),
                            photos::MediaType::Image,
                            1.6e9 + i * 60.0,
                            std::nullopt,
                            {{photos::ResourceType::Photo, photo, folder / photo}},
                            source};
        writeSmallFile(folder / photo);
        // The latitude moves by i millionths, so no two places match. Every tenth asset is even,
        // so each live photo also has a place.
        if (i % 2 == 0)
            asset.location = photos::Location{48.85 + i * 1e-6, 2.35, 35.0};
        if (i % 10 == 0) {
            asset.resources.push_back({photos::ResourceType::PairedVideo, movie, folder / movie});
            writeSmallFile(folder / movie);
        }
        records.push_back(photos::libraryindex::recordOf(asset));
    }
    // The index is stored at version 1 under "assets".
    const plist::Dict index{{"version", 1}, {"assets", std::move(records)}};
    if (auto written = plist::writeFile(folder / photos::libraryindex::kFileName, index, plist::Format::Xml);
        !written) {
        std::fprintf(stderr, "cannot write the index: %s\n", written.error().message.c_str());
        std::exit(1);
    }
}
