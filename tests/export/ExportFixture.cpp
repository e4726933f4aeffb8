/*
 * Helpers for the export tests. They make a four-colour picture whose turn or mirror shows, store
 * it under any orientation and read back the colour of each quarter. They also read a written
 * movie through ffprobe or the media layer, giving its frames as pictures or its frame times.
 * ExportTest gives each test a temporary home, a photo store under it and the main run loop on a
 * manual clock, and undoes them in reverse order so nothing queued outlives the store.
 */
#include "tests/export/ExportFixture.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetReaderTrackOutput.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <cstdio>
#include <functional>

namespace fs = std::filesystem;

Bitmap exportfixture::markedBitmap(int width, int height)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // For 64 x 48 the split is at x 32 and y 24. Red is set top left and bottom right,
            // green on the right, blue on the bottom, so the quarters come out red, green, blue
            // and white, all opaque.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            uint8_t* p = bitmap.pixel(x, y);
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    return bitmap;
}

Bitmap exportfixture::storedFor(const Bitmap& upright, ImageOrientation orientation)
{
    // Left and Right are quarter turns in opposite senses, so each undoes the other; every other
    // orientation is applied unchanged.
    ImageOrientation inverse = orientation;
    if (orientation == ImageOrientation::Left)
        inverse = ImageOrientation::Right;
    if (orientation == ImageOrientation::Right)
        inverse = ImageOrientation::Left;
    return bitmapApplyingOrientation(upright, inverse);
}

std::string exportfixture::quarters(const Image& image)
{
    auto upright = image.bitmap();
    // The raw bitmap is read, so only an Up picture has its pixels in the order they are shown;
    // any other answers "not upright".
    if (!upright || image.orientation() != ImageOrientation::Up)
        return "not upright";
    const Bitmap& b = **upright;
    std::string seen;
    for (auto [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        // Samples the centre of each quarter in reading order: for 64 x 48 these are (16,12),
        // (48,12), (16,36) and (48,36). Any other colour, such as yellow, gives '?'.
        const uint8_t* p = b.pixel(b.width * fx / 4, b.height * fy / 4);
        const bool r = p[0] > 128, g = p[1] > 128, bl = p[2] > 128;
        seen += r && g && bl ? 'W' : r && !g && !bl ? 'R' : g && !r && !bl ? 'G' : bl && !r && !g ? 'B' : '?';
    }
    return seen;
}

std::string exportfixture::probe(const fs::path& movie, const std::string& entries)
{
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries " + entries + " -of csv=p=0 '" + movie.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

namespace {

// Runs `each` on every frame of the movie's first video track as the media layer reads it back.
void forEachFrame(const fs::path& movie, const std::function<void(const av::SampleBuffer&)>& each)
{
    auto asset = av::Asset::create(movie);
    auto reader = av::AssetReader::create(asset);
    // A movie with no reader, no video track or one that will not start reading yields no frames,
    // so the callers return empty lists.
    if (!reader)
        return;
    auto tracks = asset->tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return;
    auto output = av::AssetReaderTrackOutput::createVideo(tracks[0]);
    (*reader)->addOutput(output);
    if (!(*reader)->startReading())
        return;
    while (auto sample = output->copyNextSampleBuffer())
        each(*sample);
}

}

std::vector<Image> exportfixture::framePictures(const fs::path& movie)
{
    std::vector<Image> pictures;
    forEachFrame(movie, [&](const av::SampleBuffer& sample) {
        const av::PixelBuffer& frame = *sample.imageBuffer();
        // Frames in any other pixel format are skipped, not converted.
        if (frame.pixelFormat() != av::PixelFormat::BGRA32)
            return;
        Bitmap bitmap(frame.width(), frame.height());
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                // Rows can be padded, so each row starts at a multiple of bytesPerRow, not width *
                // 4; bytes are then swapped from BGRA to the bitmap's RGBA.
                const uint8_t* bgra = frame.baseAddress() + size_t(y) * frame.bytesPerRow() + size_t(x) * 4;
                uint8_t* rgba = bitmap.pixel(x, y);
                rgba[0] = bgra[2];
                rgba[1] = bgra[1];
                rgba[2] = bgra[0];
                rgba[3] = bgra[3];
            }
        pictures.emplace_back(std::move(bitmap));
    });
    return pictures;
}

std::vector<int64_t> exportfixture::frameTimes(const fs::path& movie)
{
    std::vector<int64_t> times;
    forEachFrame(movie, [&](const av::SampleBuffer& sample) {
        // A frame at 1/30 s is 33.33 ms and comes out as 33.
        times.push_back(sample.presentationTime().convertScale(1000, MediaTime::Rounding::HalfAwayFromZero).value);
    });
    return times;
}

void ExportTest::SetUp()
{
    TempHome::SetUp();
    // Time starts at 0 and moves only when a test advances or steps it.
    dispatch::RunLoop::main().useManualClock(0);
    store = std::make_unique<PhotoManager>(home() / "Library/photos");
    store->setAddGroupFlag(true);
}

void ExportTest::TearDown()
{
    // Open alerts are closed and queued work drained while the store still exists, before the real
    // clock returns and the home is removed.
    for (auto& alert : ui::AlertPanelView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(-1, false);
    dispatch::RunLoop::main().drain();
    dispatch::RunLoop::main().useRealClock();
    store.reset();
    TempHome::TearDown();
}

PhotoManager::ItemPtr ExportTest::addPhoto(int width, int height, ImageOrientation orientation, double time)
{
    // The stored pixels are turned so that, read under `orientation`, the picture shows width x
    // height upright.
    const Bitmap stored = exportfixture::storedFor(exportfixture::markedBitmap(width, height), orientation);
    auto jpeg = imageJPEGRepresentation(Image(stored, orientation), 0.95);
    EXPECT_TRUE(jpeg.ok());
    auto item = store->addPhoto(*jpeg, plist::Dict{{photofiles::kMetadataTimeKey, time}});
    EXPECT_TRUE(item.ok());
    // A failed encode or store is reported through EXPECT and gives nullptr.
    return item.ok() ? *item : nullptr;
}

std::vector<PhotoManager::ItemPtr> ExportTest::addPhotos(int count, int width, int height)
{
    std::vector<PhotoManager::ItemPtr> items;
    for (int i = 0; i < count; ++i)
        items.push_back(addPhoto(width, height));
    return items;
}

std::vector<fs::path> ExportTest::moviesInLibraryFolder() const
{
    std::vector<fs::path> movies;
    for (const auto& entry : fs::directory_iterator(paths::library()))
        if (entry.path().extension() == ".mov")
            movies.push_back(entry.path());
    return movies;
}

bool ExportTest::temporaryFolderIsEmpty() const
{
    std::error_code error;
    // A missing folder, or one whose state cannot be read, counts as empty instead of throwing.
    return !fs::exists(paths::tmp(), error) || fs::is_empty(paths::tmp(), error);
}
