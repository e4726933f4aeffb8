#include "platform/av/capture/DngWriter.h"
#include "platform/av/capture/StillPhotoEncoder.h"
#include "platform/av/capture/TiffNumbers.h"
#include "platform/av/simulation/DeviceCatalogue.h"
#include "platform/foundation/FileUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestRawPhotos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tiffio.h>

namespace stillphotoencodertests {

using namespace av;

namespace {

class StillPhotoEncoderTest : public TempHome {
protected:
    // The mosaic libtiff reads from a DNG, row by row; empty when it cannot.
    std::vector<std::vector<uint16_t>> mosaicOf(const plist::Data& dng)
    {
        const std::filesystem::path path = home() / "mosaic.dng";
        if (!files::writeAtomically(path, dng))
            return {};
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (!tiff)
            return {};
        uint32_t width = 0, height = 0;
        uint16_t bits = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        std::vector<std::vector<uint16_t>> rows;
        for (uint32_t y = 0; bits == 16 && y < height; ++y) {
            rows.emplace_back(width);
            if (TIFFReadScanline(tiff, rows.back().data(), y, 0) < 0) {
                rows.clear();
                break;
            }
        }
        TIFFClose(tiff);
        return rows;
    }
};

// The sensor's 14-bit linear sample of an sRGB-coded 8-bit value, with no white balance to undo.
int linearSample(int coded)
{
    const double v = coded / 255.0;
    return int(std::lround((v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) * 16383));
}

}

// Each pixel of the mosaic keeps its own pixel's sample of the one channel its filter lets through (red-green over
// green-blue): a picture whose every pixel has a value of its own in each channel shows a sample taken from a
// neighbour, or from another channel. Its odd width has a last column without a pair.
TEST_F(StillPhotoEncoderTest, EachMosaicSampleIsItsOwnPixelsChannel)
{
    constexpr int width = 15, height = 16;
    auto picture = PixelBuffer::create(width, height, PixelFormat::BGRA32);
    auto value = [](int x, int y, int channel) {   // 0 red, 1 green, 2 blue
        const int index = y * width + x;
        return channel == 0 ? index : channel == 1 ? 255 - index : (index * 7) % 256;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = picture->baseAddress() + size_t(y) * picture->bytesPerRow() + size_t(x) * 4;
            pixel[0] = uint8_t(value(x, y, 2));
            pixel[1] = uint8_t(value(x, y, 1));
            pixel[2] = uint8_t(value(x, y, 0));
            pixel[3] = 255;
        }
    Result<plist::Data> dng = encodeRawPhoto(*picture, StillDescription{});
    ASSERT_TRUE(dng) << dng.error().message;
    const auto mosaic = mosaicOf(*dng);
    ASSERT_EQ(mosaic.size(), size_t(height));
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int channel = (y % 2) + (x % 2);
            const int expected = linearSample(value(x, y, channel));
            if (std::abs(int(mosaic[size_t(y)][size_t(x)]) - expected) > 1 && ++wrong <= 5)
                ADD_FAILURE() << "at " << x << "," << y << " the sample is " << mosaic[size_t(y)][size_t(x)]
                              << ", its pixel's gives " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

// A RAW photo's preview is at most 1024 pixels on its long side and more than half that, at every photo size a camera
// of the catalogue takes.
TEST_F(StillPhotoEncoderTest, ThePreviewFitsTheScreenSizeAtEveryCataloguePhotoSize)
{
    std::set<std::pair<int, int>> sizes;
    for (const std::string& machine : DeviceCatalogue::knownMachineIdentifiers())
        for (const CameraDescription& camera : DeviceCatalogue::model(machine).cameras)
            for (const CaptureDeviceFormatRef& format : camera.formats)
                for (const Dimensions& size : format->supportedMaxPhotoDimensions())
                    sizes.insert({size.width, size.height});
    ASSERT_TRUE(sizes.contains({4032, 3024}) && sizes.contains({8064, 6048}));
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const int reduction = rawPreviewReduction({width, height});
        const int longSide = std::max(width, height) / reduction;
        EXPECT_LE(longSide, kRawPreviewLongSide);
        EXPECT_GT(longSide, kRawPreviewLongSide / 2);
    }

    // And the file's preview is the one the reduction gives: a 12 MP picture's is 1008 x 756.
    auto picture = PixelBuffer::create(4032, 3024, PixelFormat::BGRA32);
    Result<plist::Data> dng = encodeRawPhoto(*picture, StillDescription{});
    ASSERT_TRUE(dng) << dng.error().message;
    Result<Image> preview = dng::readPreview(*dng);
    ASSERT_TRUE(preview) << preview.error().message;
    EXPECT_EQ(preview->size(), (Size{1008, 756}));
}

// The preview a 12 and a 48 MP RAW photo carries is the one LibRaw's own tool extracts, pixel for pixel, as
// LibRaw-based viewers and thumbnailers take it rather than develop the whole mosaic; the file stays valid for
// exiftool.
TEST_F(StillPhotoEncoderTest, LibrawExtractsThePreviewAt12And48MP)
{
    for (const Dimensions size : {Dimensions{4032, 3024}, Dimensions{8064, 6048}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const std::filesystem::path file = home() / "shot.dng";
        {
            auto picture = PixelBuffer::create(size.width, size.height, PixelFormat::BGRA32);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width * 4; ++x)
                    picture->baseAddress()[size_t(y) * picture->bytesPerRow() + size_t(x)] = uint8_t(x * 7 + y * 3);
            Result<plist::Data> dng = encodeRawPhoto(*picture, StillDescription{});
            ASSERT_TRUE(dng) << dng.error().message;
            ASSERT_TRUE(files::writeAtomically(file, *dng));
        }
        EXPECT_EQ(testrawphotos::previewExtractionFault(file, home()), "");
        Result<files::FileDescriptor> fd = files::openRegularFile(file);
        ASSERT_TRUE(fd);
        EXPECT_EQ(dng::readPreview(fd->get()).valueOr(Image()).size(), (Size{1008, 756}));
        EXPECT_EQ(std::system(("exiftool -s3 -validate -warning -a '" + file.string() + "' | grep -qx OK").c_str()), 0)
            << "exiftool warns of the file";
    }
}

// What libtiff has to say of a damaged file (a strip's byte count of nothing) goes to the log, not to the standard
// error past it.
TEST_F(StillPhotoEncoderTest, LibtiffsWarningsAboutADamagedFileGoToTheLog)
{
    plist::Data damaged = testrawphotos::dng(64, 48, 1, true);
    dng::TiffNumbers numbers{damaged};
    const size_t directory = numbers.read(4, 4);
    for (size_t i = 0, entries = numbers.read(directory, 2); i < entries; ++i)
        if (numbers.read(directory + 2 + i * 12, 2) == 279)   // StripByteCounts, of the mosaic's one strip
            numbers.write(directory + 2 + i * 12 + 8, 0, 4);
    const LogCapture log;
    testing::internal::CaptureStderr();
    const Result<Image> preview = dng::readPreview(damaged);
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(preview) << "the preview itself is whole";
    EXPECT_EQ(standardError, "");
    EXPECT_TRUE(log.containsPart("libtiff: TIFFReadDirectory: ")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.containsPart("StripByteCounts")) << testing::PrintToString(log.lines());
}

}
