// Saving a run of 50 12-megapixel photos with a catalogue filter to the photo library, each step as the review
// screen takes it (read the stored photo, run it through the filter with the photo converter, encode the JPEG with
// the rewritten metadata, hand it to the library), against vips making the same photos: the same cap of the
// pipeline's framebuffer, a linear colour change and a JPEG at quality 100, one photo after another. Prints photos
// per second for both and their ratio; the screen's own pause of 0.1 s between plain photos comes on top.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Capture/CaptureMetadata.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/CatalogueReviewFilters.h"
#include "src/Classes/Review/ReviewSaveData.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A photo-like picture without the test library: sky, ground and a few shapes.
Bitmap photo(int width, int height)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            const bool sky = y < height / 3;
            p[0] = uint8_t(sky ? 120 + y % 60 : 60 + ((x / 64 + y / 64) % 2) * 50);
            p[1] = uint8_t(sky ? 170 : 140);
            p[2] = uint8_t(sky ? 230 : 60 + x % 40);
            p[3] = 255;
        }
    return bitmap;
}

}

int main()
{
    const bool smoke = benchSmoke();
    const int count = smoke ? 2 : 50;
    const int width = smoke ? 400 : 4032, height = smoke ? 300 : 3024;
    const BenchFolder folder("zentrix-review-save-bench");
    const std::filesystem::path& home = folder.path();
    setenv("ZENTRIX_HOME", home.c_str(), 1);
    setenv("ZENTRIX_PHOTO_LIBRARY", (home / "library").c_str(), 1);
    dispatch::RunLoop::main().bindToCurrentThread();

    const plist::Data jpeg = imageJPEGRepresentation(Image(photo(width, height)), 0.92).value();
    PhotoManager store(home / "photos");
    for (int i = 0; i < count; ++i)
        if (!store.addPhoto(jpeg, capturemetadata::metadata(1704067200 + i, std::nullopt)))
            return 1;

    FilterManager::instance().generateRandoms();
    auto filter = FilterManager::instance().randomItemAtIndex(1);
    CatalogueReviewFilters filters;
    photos::PhotoLibrary& library = photos::PhotoLibrary::sharedPhotoLibrary();

    double start = now();
    int saved = 0;
    for (const auto& item : store.loadedPhotos()) {
        auto plain = reviewsave::readPlainPhoto(*item, false);
        if (!plain)
            return 1;
        std::optional<Image> filtered;
        filters.convert(filter, plain->image, [&](Image image) { filtered = std::move(image); });
        if (!dispatch::RunLoop::main().runUntil([&] { return filtered.has_value(); }, 120) || !*filtered) {
            std::printf("the filter gave no picture\n");
            return 1;
        }
        auto data = reviewsave::jpegForSaving(*plain, *filtered);
        if (!data)
            return 1;
        auto done = library.performChangesAndWait([&] {
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Photo,
                                                                                         *data);
        });
        if (!done)
            return 1;
        ++saved;
    }
    const double ours = saved / (now() - start);

    std::filesystem::create_directories(home / "vips");
    start = now();
    int made = 0;
    for (const auto& item : store.loadedPhotos()) {
        const std::string out = (home / "vips" / (std::to_string(made) + ".jpg")).string();
        const std::string tmp = (home / "vips" / "t.v").string();
        const std::string command = "vips thumbnail '" + item->photoFullPath().string() + "' '" + tmp
            + "' 1920 --height 1444 && vips linear '" + tmp + "' '" + out + "[Q=100]' 1.1 8 >/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "vips failed (is libvips-tools installed?)\n");
            return 1;
        }
        ++made;
    }
    const double vips = made / (now() - start);
    std::printf("filtered save of %d %dx%d photos (%s): %.2f photos/s\n", saved, width, height,
                filters.nameOf(filter).c_str(), ours);
    std::printf("vips thumbnail to 1920x1444, linear, JPEG Q100: %.2f photos/s\nratio: %.2f (aim at least 0.5)\n", vips,
                ours / vips);
    return 0;
}
