// The filter strip as the review screen draws it: the 12-megapixel photo decoded small and scaled to the picker's
// thumbnail size, made the clear picture, then a thumbnail of each of the 91 catalogue entries asked for at once
// and collected on the main queue. Timed against vipsthumbnail making 91 plain thumbnails of the same file in one
// run. Then every preset once at full size on the photo: the median and the worst.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "tests/support/TestImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/LargestPhoto.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The larger cell of the filter picker (points at scale 1).
constexpr int s_thumbnailSide = 154;

double millisecondsOf(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void drawStrip(const fs::path& photo)
{
    auto data = files::readFile(photo, largestPhotoBytes);
    auto image = data ? Image::decode(*data, 1, s_thumbnailSide) : Result<Image>(data.error());
    auto thumb = image ? imageScaledToFitUpright(*image, s_thumbnailSide) : image;
    if (!thumb) {
        std::fprintf(stderr, "the photo does not decode\n");
        std::exit(1);
    }
    FilterManager& manager = FilterManager::instance();
    manager.setClearThumb(*thumb);
    int done = 0;
    for (const auto& item : manager.allFilters())
        manager.getImageForFilterItem(
            item, true, [](MVFilter&) {}, [&done](Image) { ++done; });
    const int wanted = manager.allItemsCount();
    if (!dispatch::RunLoop::main().runUntil([&] { return done == wanted; }, 600)) {
        std::fprintf(stderr, "the strip did not finish\n");
        std::exit(1);
    }
}

void vipsStrip(const fs::path& photo, const fs::path& folder, int count)
{
    std::string command = "vipsthumbnail";
    for (int i = 0; i < count; ++i)
        command += " '" + photo.string() + "'";
    command += " --size " + std::to_string(s_thumbnailSide) + " -o '" + (folder / "tn_%s.jpg").string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "vipsthumbnail failed (is libvips-tools installed?)\n");
        std::exit(1);
    }
}

}

int main()
{
    dispatch::RunLoop::main().bindToCurrentThread();
    const BenchFolder scratch("zentrix-strip-bench");
    const fs::path& folder = scratch.path();
    paths::setHome(folder / "home");   // the catalogue stores its favourites there, not in the user's home
    const bool smoke = benchSmoke();
    const int width = smoke ? 800 : 4032, height = smoke ? 600 : 3024, runs = smoke ? 1 : 5;
    const fs::path photo = folder / "p.jpg";
    auto jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(width, height)), 0.92);
    if (!jpeg || !files::writeAtomically(photo, *jpeg)) {
        std::fprintf(stderr, "could not write the test photo\n");
        return 1;
    }

    const int entries = FilterManager::instance().allItemsCount();
    drawStrip(photo);   // warms the shader programs
    std::vector<double> strip, vips;
    for (int i = 0; i < runs; ++i) {
        strip.push_back(millisecondsOf([&] { drawStrip(photo); }));
        vips.push_back(millisecondsOf([&] { vipsStrip(photo, folder, entries); }));
    }
    std::printf("%.0f MP photo -> %d thumbnails of %d px, median of %d\n", width * double(height) / 1e6, entries,
                s_thumbnailSide, runs);
    std::printf("  filter strip (decode, scale, %d filtered thumbnails): %8.1f ms\n", entries, median(strip));
    std::printf("  vipsthumbnail, %d plain thumbnails in one run:       %8.1f ms\n", entries, median(vips));
    std::printf("  ratio strip / vipsthumbnail: %.2f\n", median(strip) / median(vips));

    Result<Image> full = Image::withContentsOfFile(photo);
    if (!full) {
        std::fprintf(stderr, "the photo does not decode\n");
        return 1;
    }
    std::vector<std::pair<double, std::string>> presets;
    const auto names = MVFilterClassRegistry::standard().presetClassNames();
    for (const std::string& name : names) {
        auto filter = MVFilterClassRegistry::standard().makeFilter(name);
        (void)filter->newCGImageByFilteringCGImage(*full);   // first use compiles its programs
        presets.emplace_back(millisecondsOf([&] { (void)filter->newCGImageByFilteringCGImage(*full); }), name);
        if (smoke && presets.size() == 3)
            break;
    }
    std::sort(presets.begin(), presets.end());
    std::printf("  each preset at full size (%zu presets): median %.1f ms, worst %.1f ms (%s)\n", presets.size(),
                presets[presets.size() / 2].first, presets.back().first, presets.back().second.c_str());
    FilterManager::destroyInstance();
    return 0;
}
