// A 12-megapixel photo (or one of the width given, 4:3) encoded to HEIC at quality 90 by our encoder and by libheif's
// own heif-enc on the same picture, one run each: wall time and file size of both; then the cost of rewriting the
// photo's metadata, by editing its boxes and by coding it again.
#include "bench/BenchFolder.h"
#include "tests/support/TestImages.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/HeifBoxEditor.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}

int main(int argc, char** argv)
{
    const int width = argc > 1 ? std::max(16, std::atoi(argv[1])) : 4032;
    const BenchFolder scratch("zentrix-heic-bench");
    const std::filesystem::path& folder = scratch.path();
    const Bitmap picture = testimages::photoLikeBitmap(width, width * 3 / 4);
    const auto png = imagePNGRepresentation(Image(picture));
    if (!png || !files::writeAtomically(folder / "photo.png", *png))
        return 1;

    double start = now();
    const auto ours = heif::encode(picture, ImageOrientation::Up, 0.9, {});
    const double oursSeconds = now() - start;
    if (!ours)
        return 1;

    const std::string command = "heif-enc -q 90 -o '" + (folder / "photo.heic").string() + "' '"
        + (folder / "photo.png").string() + "' >/dev/null";
    start = now();
    const int status = std::system(command.c_str());
    const double theirsSeconds = now() - start;
    std::error_code error;
    const auto theirsSize = std::filesystem::file_size(folder / "photo.heic", error);
    std::printf("ours: %.2f s, %zu bytes\n", oursSeconds, ours->size());
    if (status != 0 || error) {
        std::fprintf(stderr, "heif-enc failed (is libheif-examples installed?)\n");
        return 1;
    }
    std::printf("heif-enc -q 90: %.2f s, %llu bytes\n", theirsSeconds, static_cast<unsigned long long>(theirsSize));
    // The metadata rewrite: the box editor around the coded picture, and the lossless coding again it replaced
    // (still the fallback for files the editor refuses).
    const heif::MetadataBlocks metadata{plist::Data(2048, 0x2A), std::string(1024, ' ')};
    start = now();
    const auto edited = heif::editMetadataBoxes(*ours, ImageOrientation::Right, metadata);
    if (edited)
        std::printf("metadata rewrite of ours, boxes edited: %.4f s, %zu bytes (%+lld bytes for %zu of metadata)\n",
                    now() - start, edited->size(),
                    static_cast<long long>(edited->size()) - static_cast<long long>(ours->size()),
                    metadata.exifBlock.size() + metadata.xmpPacket.size());
    else
        std::printf("metadata rewrite of ours, boxes edited: refused (%s)\n", edited.error().message.c_str());
    start = now();
    const auto recoded = heif::recodeLosslessly(*ours, ImageOrientation::Right, metadata);
    if (recoded)
        std::printf("metadata rewrite of ours, coded again: %.2f s, %zu bytes (%.1f times the photo)\n", now() - start,
                    recoded->size(), double(recoded->size()) / double(ours->size()));
    return 0;
}
