// Saving a run of 50 12-megapixel photos with a catalogue filter to the photo library, each step as the review
// screen takes it (read the stored photo, run it through the filter with the photo converter, encode the JPEG with
// the rewritten metadata, hand it to the library), against vips making the same photos: the same cap of the
// pipeline's framebuffer, a linear colour change and a JPEG at quality 100, one photo after another. Both are
// compared warm: ours after one photo saved untimed (the filter pipeline's start-up), vips without the start-up of
// its two processes a photo, measured on a tiny photo and taken off. Prints photos per second for both and their
// ratio; the screen's own pause of 0.1 s between plain photos comes on top. A step that fails, ours or vips's,
// prints an error and the exit status is non-zero.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/CatalogueReviewFilters.h"
#include "src/Classes/Review/ReviewSaveData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

int fail(const std::string& message)
{
    std::fprintf(stderr, "error: %s\n", message.c_str());
    return 1;
}

// vips's two steps for one photo, as two processes; false when either fails.
bool vipsSteps(const std::filesystem::path& photo, const std::filesystem::path& folder, const std::string& outName)
{
    const std::string out = (folder / outName).string();
    const std::string tmp = (folder / "t.v").string();
    const std::string command = "vips thumbnail '" + photo.string() + "' '" + tmp
        + "' 1920 --height 1444 && vips linear '" + tmp + "' '" + out + "[Q=100]' 1.1 8 >/dev/null";
    return std::system(command.c_str()) == 0;
}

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
            return fail("a photo could not be stored");

    FilterManager::instance().generateRandoms();
    auto filter = FilterManager::instance().randomItemAtIndex(1);
    CatalogueReviewFilters filters;
    photos::PhotoLibrary& library = photos::PhotoLibrary::sharedPhotoLibrary();

    auto save = [&](const PhotoItem& item) -> Result<void> {
        auto plain = reviewsave::readPlainPhoto(item, false);
        if (!plain)
            return makeError("a stored photo could not be read: " + plain.error().message);
        std::optional<Image> filtered;
        filters.convert(filter, plain->image, [&](Image image) { filtered = std::move(image); });
        if (!dispatch::RunLoop::main().runUntil([&] { return filtered.has_value(); }, 120) || !*filtered)
            return makeError("the filter gave no picture");
        auto data = reviewsave::jpegForSaving(*plain, *filtered);
        if (!data)
            return makeError("the saved JPEG was not made: " + data.error().message);
        auto done = library.performChangesAndWait([&] {
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Photo,
                                                                                         *data);
        });
        if (!done)
            return makeError("the photo library did not take the photo: " + done.error().message);
        return {};
    };
    const auto photos = store.loadedPhotos();
    if (Result<void> warm = save(*photos.front()); !warm)
        return fail(warm.error().message);
    double start = now();
    int saved = 0;
    for (const auto& item : photos) {
        if (Result<void> done = save(*item); !done)
            return fail(done.error().message);
        ++saved;
    }
    const double ours = saved / (now() - start);

    // vips's start-up: the same two processes a photo on a photo too small to cost anything else.
    const std::filesystem::path vipsFolder = home / "vips";
    std::filesystem::create_directories(vipsFolder);
    const std::filesystem::path tiny = vipsFolder / "tiny.jpg";
    const plist::Data tinyJpeg = imageJPEGRepresentation(Image(photo(16, 12)), 0.92).value();
    if (!files::writeAtomically(tiny, tinyJpeg))
        return fail("the tiny photo for vips could not be written");
    const int startups = smoke ? 1 : 10;
    start = now();
    for (int i = 0; i < startups; ++i)
        if (!vipsSteps(tiny, vipsFolder, "tiny-out.jpg"))
            return fail("vips failed (is libvips-tools installed?)");
    const double startup = (now() - start) / startups;

    start = now();
    int made = 0;
    for (const auto& item : photos) {
        if (!vipsSteps(item->photoFullPath(), vipsFolder, std::to_string(made) + ".jpg"))
            return fail("vips failed on " + item->photoFullPath().string() + " (is libvips-tools installed?)");
        ++made;
    }
    const double vipsSeconds = (now() - start) / made;
    const double vipsWork = vipsSeconds - startup;
    std::printf("filtered save of %d %dx%d photos (%s), warm (one photo saved before): %.2f photos/s\n", saved, width,
                height, filters.nameOf(filter).c_str(), ours);
    std::printf("vips thumbnail to 1920x1444, linear, JPEG Q100, as run (two processes a photo): %.2f photos/s\n",
                1 / vipsSeconds);
    std::printf("vips start-up, the same two processes on a 16x12 photo: %.3f s a photo\n", startup);
    // On small photos (the smoke run) vips's work is lost in its start-up's spread.
    if (vipsWork < 0.1 * vipsSeconds) {
        std::printf("vips warm: not measurable, its work is within its start-up's spread; ratio against vips as run: "
                    "%.2f\n",
                    ours * vipsSeconds);
        return 0;
    }
    std::printf("vips warm (start-up taken off): %.2f photos/s\n", 1 / vipsWork);
    std::printf("ratio, warm against warm: %.2f (aim at least 0.5); against vips as run: %.2f\n", ours * vipsWork,
                ours * vipsSeconds);
    return 0;
}
