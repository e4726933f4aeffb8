#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace exportfixture {

// A picture shown upright as four coloured quarters: red top left, green top right, blue bottom left, white
// bottom right, so any turn or mirror shows.
Bitmap markedBitmap(int width, int height);
// The stored bitmap that shows `upright` under `orientation`.
Bitmap storedFor(const Bitmap& upright, ImageOrientation orientation);
// The colour quarter seen at the centre of each quarter of a picture, "RGBW" when upright.
std::string quarters(const Image& image);
std::string probe(const std::filesystem::path& movie, const std::string& entries);
// The frames read back with the media layer, as pictures.
std::vector<Image> framePictures(const std::filesystem::path& movie);
// Presentation times in milliseconds read back with the media layer.
std::vector<int64_t> frameTimes(const std::filesystem::path& movie);

}

// A fresh home with a photo store, and the main run loop on a manual clock.
class ExportTest : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a photo shown as width x height (the marked picture) under `orientation`.
    PhotoManager::ItemPtr addPhoto(int width, int height, ImageOrientation orientation = ImageOrientation::Up,
                                   double time = 1700000000);
    std::vector<PhotoManager::ItemPtr> addPhotos(int count, int width = 64, int height = 48);
    // Steps the run loop's clock until `done`, giving up only past the hang limit.
    static bool runUntil(const std::function<bool()>& done) { return runClockUntil(done, 0.05, 0.01); }
    std::vector<std::filesystem::path> moviesInLibraryFolder() const;
    size_t libraryAssets() const { return photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(); }
    bool temporaryFolderIsEmpty() const;

    std::unique_ptr<PhotoManager> store;
};
