/*
 * Builds a test recording whose frames each encode their own index as eight white or black
 * columns, and reads that index back from decoded pictures. write encodes the pictureOf frames
 * into a Motion-JPEG QuickTime movie, runs the main run loop until the writer reports it has
 * finished, then stores eight JPEG thumbnails. The two frameIndexShownBy overloads sample each
 * column's centre through decodeColumns.
 */
#include "tests/zentrix_core/TurboPreview/TurboMovieFixture.h"

#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// 64 / 8 = 8 pixels per column, one column for each of the eight bits of the index.
constexpr int columnWidth = TurboMovieFixture::width / 8;

std::shared_ptr<av::PixelBuffer> pictureOf(int64_t index)
{
    auto frame = av::PixelBuffer::create(TurboMovieFixture::width, TurboMovieFixture::height, av::PixelFormat::BGRA32);
    for (int y = 0; y < TurboMovieFixture::height; ++y) {
        uint8_t* row = frame->baseAddress() + size_t(y) * frame->bytesPerRow();
        for (int x = 0; x < TurboMovieFixture::width; ++x) {
            // Column x / columnWidth shows bit number x / 8: index 5 (binary 101) lights columns 0
            // and 2 and leaves the other six black.
            const uint8_t level = (index >> (x / columnWidth)) & 1 ? 255 : 0;
            uint8_t* pixel = row + size_t(x) * 4;
            pixel[0] = pixel[1] = pixel[2] = level;
            pixel[3] = 255;
        }
    }
    return frame;
}

// The brightness callback lets one decoder serve both picture types. Only the low eight bits are
// recovered, so indexes from 0 to 255 read back as they are.
int decodeColumns(const std::function<int(int x, int y)>& brightness, int width, int height)
{
    if (width != TurboMovieFixture::width || height != TurboMovieFixture::height)
        return -1;
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Samples each column's centre at mid height (x = 4, 12, …, 60; y = 48), away from the
        // edges that JPEG blurs.
        const int level = brightness(bit * columnWidth + columnWidth / 2, height / 2);
        // Above 160 counts as white, 96 or below as black; the band between makes the whole read
        // fail.
        if (level > 160)
            index |= 1 << bit;
        else if (level > 96)
            return -1;   // neither white nor black: not one of ours
    }
    return index;
}

}

TurboMovieFixture TurboMovieFixture::write(const std::filesystem::path& folder, int64_t framesCount,
                                           std::vector<ZTSubSessionInfo> subSessionInfos,
                                           const std::vector<MediaTime>& frameTimes, int64_t firstPicture)
{
    // A non-empty frameTimes must hold one time for each frame, because it is indexed by frame
    // number below.
    EXPECT_TRUE(frameTimes.empty() || int64_t(frameTimes.size()) == framesCount);
    TurboMovieFixture fixture;
    fixture.moviePath = folder / "HighResRecordedFile.mov";
    fixture.thumbsFolderPath = folder / "thumbnails_folder";
    fixture.framesCount = framesCount;
    fixture.subSessionInfos = std::move(subSessionInfos);
    std::filesystem::create_directories(fixture.thumbsFolderPath);

    av::VideoSettings settings;
    settings.codec = av::VideoCodec::JPEG;
    settings.width = width;
    settings.height = height;
    settings.quality = 0.9;
    auto input = av::AssetWriterInput::createVideo(settings);
    auto writer = av::AssetWriter::create(fixture.moviePath, av::FileType::QuickTimeMovie);
    EXPECT_TRUE(writer.ok());
    // If the writer cannot be created, the paths are still set but no movie or thumbnails are
    // written.
    if (!writer)
        return fixture;
    (*writer)->addInput(input);
    EXPECT_TRUE((*writer)->startWriting());
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    // Unless frameTimes gives a time, frame i starts at i/30 s.
    for (int64_t i = 0; i < framesCount; ++i)
        EXPECT_TRUE(
            input->appendPixelBuffer(*pictureOf(firstPicture + i),
                                     frameTimes.empty() ? MediaTime::make(i, framesPerSecond) : frameTimes[size_t(i)]));
    input->markAsFinished();
    std::atomic<bool> finished{false};
    (*writer)->finishWriting([&] { finished = true; });
    // finishWriting reports completion through a callback, so the main loop has to run until that
    // callback sets the flag before the status can be checked.
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] { return finished.load(); }));
    EXPECT_EQ((*writer)->status(), av::AssetWriter::Status::Completed);

    for (int i = 0; i < 8; ++i) {
        Bitmap thumbnail(width, height);
        // Thumbnail i shows picture i * framesCount / 8; with 24 frames these are 0, 3, 6, …, 21.
        // firstPicture is not added here.
        const auto frame = pictureOf(i * framesCount / 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t bgra = frame->bgraPixel(x, y);
                uint8_t* pixel = thumbnail.pixel(x, y);
                // The source is grey, so the low byte is copied into all three colour bytes.
                pixel[0] = pixel[1] = pixel[2] = uint8_t(bgra & 0xff);
                pixel[3] = 255;
            }
        auto jpeg = imageJPEGRepresentation(Image(std::move(thumbnail)), 0.8);
        EXPECT_TRUE(jpeg.ok());
        if (jpeg) {
            // Each thumbnail is named by its position in the strip: 0.jpg to 7.jpg.
            EXPECT_TRUE(files::writeAtomically(fixture.thumbsFolderPath / (std::to_string(i) + ".jpg"), *jpeg).ok());
        }
    }
    return fixture;
}

int frameIndexShownBy(const av::PixelBuffer& frame)
{
    // Reads byte 1 of the packed pixel, one of the three equal colour bytes.
    return decodeColumns([&](int x, int y) { return int(frame.bgraPixel(x, y) >> 8 & 0xff); }, frame.width(),
                         frame.height());
}

int frameIndexShownBy(const Bitmap& picture)
{
    // Byte 1 of the bitmap pixel, the same byte the PixelBuffer overload reads.
    return decodeColumns([&](int x, int y) { return int(picture.pixel(x, y)[1]); }, picture.width, picture.height);
}
