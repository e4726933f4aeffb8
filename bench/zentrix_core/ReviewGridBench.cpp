// Choosing a filter on the review screen: the time from the variant's button until every visible cell of the photo
// grid shows its thumbnail through the new filter, for a run of 12-megapixel photos whose thumbnails are stored (the
// grid was shown once before), for a few filters of a random set. Against the same thumbnails made the way the
// grid made them before, one after another with a photo converter each, in the same run. The aim is a second.
// Usage: review_grid_bench [filters]
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/CatalogueReviewFilters.h"
#include "src/Classes/Review/ReviewImages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A photo-like picture: sky, ground and a few shapes, shifted a little per photo.
Bitmap photo(int width, int height, int shift)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            const bool sky = y < height / 3;
            p[0] = uint8_t(sky ? 120 + (y + shift) % 60 : 60 + (((x + shift) / 64 + y / 64) % 2) * 50);
            p[1] = uint8_t(sky ? 170 : 140);
            p[2] = uint8_t(sky ? 230 : 60 + x % 40);
            p[3] = 255;
        }
    return bitmap;
}

bool visibleCellsShown(ReviewImages& review)
{
    return review.picker() && review.picker()->pickerView().visibleCellsAllLoaded();
}

}

int main(int argc, char** argv)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const bool smoke = benchSmoke();
    const int filterCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const int count = smoke ? 6 : 60;
    const int width = smoke ? 400 : 4032, height = smoke ? 300 : 3024;
    const BenchFolder folder("zentrix-review-grid-bench");
    const std::filesystem::path& home = folder.path();
    setenv("ZENTRIX_HOME", home.c_str(), 1);
    setenv("ZENTRIX_PHOTO_LIBRARY", (home / "library").c_str(), 1);
    dispatch::RunLoop& runLoop = dispatch::RunLoop::main();
    runLoop.bindToCurrentThread();

    PhotoManager store(home / "photos");
    for (int i = 0; i < count; ++i) {
        const plist::Data jpeg = imageJPEGRepresentation(Image(photo(width, height, i * 7)), 0.92).value();
        if (!store.addPhoto(jpeg, capturemetadata::metadata(1704067200 + i, std::nullopt))) {
            std::fprintf(stderr, "the photo store refused a photo\n");
            return 1;
        }
    }

    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto presenter = std::make_shared<ui::ViewController>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    ReviewImages::Host host;
    host.setCaptureScreenVisible = [](bool) {};
    host.addPopup = [](bool, const std::string&, const std::string&, ui::View&) {};
    host.removePopup = [] {};
    auto filters = std::make_shared<CatalogueReviewFilters>();
    auto review = std::make_shared<ReviewImages>("reviewImages", host, filters, store);
    review->aeSetupView(true);
    review->updateWithFolderContents(false);
    auto navigation = std::make_shared<ui::NavigationController>(review);
    presenter->presentViewController(navigation, false);
    // The grid once as stored, so that the photos' thumbnails exist as they do after a run.
    if (!runLoop.runUntil([&] { return visibleCellsShown(*review); }, 600)) {
        std::fprintf(stderr, "the grid never showed its stored thumbnails\n");
        return 1;
    }
    const PickerRange visible = review->picker()->visibleRange();
    std::printf("%d photos of %dx%d; the grid shows %d cells\n", count, width, height, visible.length);

    double slowest = 0, slowestOneByOne = 0;
    for (int round = 0; round < filterCount; ++round) {
        // A new random set each time filter mode is entered; its first variant with a filter becomes current.
        review->picker()->setItemSelected(true, 0);
        review->checkForSelectAllNone();
        review->showFilterPicker();
        const double start = now();
        review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), 1, nullptr);
        if (!runLoop.runUntil([&] { return visibleCellsShown(*review); }, 600)) {
            std::fprintf(stderr, "the grid never showed its filtered thumbnails\n");
            return 1;
        }
        const double ours = now() - start;

        // The same visible thumbnails the way the grid made them before: one at a time, a converter each.
        const auto loaded = store.loadedPhotos();
        const double oneByOneStart = now();
        for (int index = visible.location; index < visible.end(); ++index) {
            std::optional<Image> filtered;
            Image thumb = loaded[size_t(index)]->photoThumbCreateMissing(true);
            filters->convert(review->currentFilter(), thumb, [&](Image image) { filtered = std::move(image); });
            if (!runLoop.runUntil([&] { return filtered.has_value(); }, 120) || !*filtered) {
                std::fprintf(stderr, "the photo converter gave no thumbnail\n");
                return 1;
            }
        }
        const double oneByOne = now() - oneByOneStart;
        std::printf("%-28s every visible cell filled in %.3f s (one at a time, a converter each: %.3f s)\n",
                    filters->nameOf(review->currentFilter()).c_str(), ours, oneByOne);
        slowest = std::max(slowest, ours);
        slowestOneByOne = std::max(slowestOneByOne, oneByOne);
    }
    std::printf("slowest filter: %.3f s until every visible cell shows its filtered thumbnail (aim <= 1.00)%s; "
                "one at a time %.3f s, %.1f x as long\n",
                slowest, slowest <= 1 ? "" : "  MISSED", slowestOneByOne, slowestOneByOne / std::max(slowest, 1e-9));
    presenter->dismissViewController(false);
    return 0;
}
