/*
 * Turns a BGRA sensor picture and a StillDescription into photo file data. stillMetadata builds
 * the Exif and TIFF dictionaries, and encodeProcessedPhoto codes the picture as JPEG or HEIC with
 * them. encodeRawPhoto builds a DNG whose mosaic rows are produced on demand by a callback: it
 * undoes sRGB coding and white balance through per-channel lookup tables, and adds a box-averaged
 * preview. The RAW file's Exif reuses stillMetadata without the pixel dimensions.
 */
#include "platform/av/capture/StillPhotoEncoder.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/av/capture/DngWriter.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace av {

namespace {

std::string exifDateTime(double secondsSince1970)
{
    // Fractional seconds are dropped here and written separately as SubsecTimeOriginal; the time
    // is shown in the local zone.
    std::time_t seconds = std::time_t(secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // Exif's colon-separated date and time form, 19 characters, which fits the buffer.
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

// The processed picture made small straight from the sensor's buffer, no full-size copy of it made: each pixel the
// average of a square of the picture's (the square's side the reduction rawPreviewReduction gives), which reads the
// picture once.
Bitmap rawPreview(const PixelBuffer& sensorPicture)
{
    // For example, 4032 x 3024 gives side 4 and a 1008 x 756 preview, each pixel averaging a 4 x 4
    // square, so count is 16. Rows and columns past width times side are left out. across and down
    // shrink the square only when the picture is narrower or shorter than one side.
    const int side = rawPreviewReduction({sensorPicture.width(), sensorPicture.height()});
    const int width = std::max(1, sensorPicture.width() / side), height = std::max(1, sensorPicture.height() / side);
    const int across = std::min(side, sensorPicture.width()), down = std::min(side, sensorPicture.height());
    const uint32_t count = uint32_t(across * down);
    Bitmap preview = Bitmap::uninitialised(width, height);
    // One preview row of sums, stored in R, G, B order. 255 times side squared fits easily in 32
    // bits.
    std::vector<uint32_t> sums(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = 0; row < down; ++row) {
            const uint8_t* pixel = sensorPicture.baseAddress() + size_t(y * side + row) * sensorPicture.bytesPerRow();
            // After each square, the pointer skips any columns of the block that across left
            // unread.
            for (int x = 0; x < width; ++x, pixel += size_t(side - across) * 4) {
                uint32_t* sum = sums.data() + size_t(x) * 3;
                for (int column = 0; column < across; ++column, pixel += 4) {
                    sum[0] += pixel[2];   // B, G, R in the buffer
                    sum[1] += pixel[1];
                    sum[2] += pixel[0];
                }
            }
        }
        uint8_t* target = preview.row(y);
        for (int x = 0; x < width; ++x) {
            for (int channel = 0; channel < 3; ++channel)
                target[x * 4 + channel] = uint8_t((sums[size_t(x) * 3 + size_t(channel)] + count / 2) / count);
            target[x * 4 + 3] = 255;
        }
    }
    return preview;
}

// The sensor's 14-bit linear sample of each sRGB-coded value of a channel, before the white balance the picture
// went through: the sensor saw each channel divided by its gain (relative to green).
struct SensorSamples {
    uint16_t channel[3][256];
    SensorSamples(const WhiteBalanceGains& gains, uint16_t whiteLevel)
    {
        // The gains are taken relative to green, and each channel is divided by its gain. For
        // example, with red gain 2 and green gain 1, a coded 255 red decodes to linear 1, is
        // multiplied by 0.5, and becomes 8192 when the white level is 16383.
        const double undo[3] = {gains.greenGain / gains.redGain, 1.0, gains.greenGain / gains.blueGain};
        for (int v = 0; v < 256; ++v) {
            const double coded = v / 255.0;
            // The standard sRGB decoding curve; the result is clamped to 1 after undoing the gain.
            const double linear = coded <= 0.04045 ? coded / 12.92 : std::pow((coded + 0.055) / 1.055, 2.4);
            for (int c = 0; c < 3; ++c)
                channel[c][v] = uint16_t(std::lround(std::min(1.0, linear * undo[c]) * whiteLevel));
        }
    }
};
}

int rawPreviewReduction(Dimensions picture)
{
    const int longSide = std::max({1, picture.width, picture.height});
    // Ceiling division: a long side of 1024 gives 1 and 1025 gives 2. The max with 1 keeps the
    // factor at least 1 for an empty picture.
    return (longSide + kRawPreviewLongSide - 1) / kRawPreviewLongSide;
}

plist::Dict stillMetadata(const StillDescription& still, int pixelWidth, int pixelHeight)
{
    using namespace ImageProperty;
    const std::string date = exifDateTime(still.captureTime);
    char subsec[8];
    // The first three digits of the fraction, as milliseconds.
    std::snprintf(subsec, sizeof subsec, "%03d", int(std::fmod(still.captureTime, 1.0) * 1000));
    plist::Dict exif{
        {ExifExposureTime, still.exposureSeconds},
        {ExifFNumber, double(still.fNumber)},
        {ExifISOSpeedRatings, plist::Array{int(std::lround(still.ISO))}},
        {ExifFocalLength, double(still.focalLength)},
        {ExifDateTimeOriginal, date},
        {ExifDateTimeDigitized, date},
        {"SubsecTimeOriginal", std::string(subsec)},
        {"ExposureBiasValue", double(still.exposureBias)},
        {"Flash", still.flashFired ? 0x19 : 0x10},   // auto mode, fired or not
        {ExifPixelXDimension, pixelWidth},
        {ExifPixelYDimension, pixelHeight},
        {ExifLensMake, still.make},   // the phone's own lenses
        {ExifLensModel, still.lensModel},
    };
    // The same number goes in the TIFF dictionary and at the top level.
    const int orientation = exifOrientationNumber(still.orientation);
    plist::Dict tiff{
        {TIFFMake, still.make}, {TIFFModel, still.model},       {TIFFSoftware, "Zentrix simulated camera"},
        {TIFFDateTime, date},   {TIFFOrientation, orientation},
    };
    return {{ExifDictionary, exif}, {TIFFDictionary, tiff}, {Orientation, orientation}};
}

Result<plist::Data> encodeProcessedPhoto(const PixelBuffer& sensorPicture, const StillDescription& still,
                                         PhotoCodec codec)
{
    // The metadata carries the sensor's unturned size; the orientation tag tells viewers how to
    // turn it.
    plist::Dict properties = stillMetadata(still, sensorPicture.width(), sensorPicture.height());
    if (codec == PhotoCodec::JPEG)
        return encodeJpegFromBGRA(sensorPicture.baseAddress(), sensorPicture.width(), sensorPicture.height(),
                                  sensorPicture.bytesPerRow(), still.orientation, 0.9, properties);
    Image image(opaqueBitmapFromBGRA(sensorPicture), still.orientation);
    return encodeImage(image, ImageFormat::Heic, 0.75, properties);
}

namespace {

// What the processed photo of the shot says of its exposure, lens and times, but for the size of its picture,
// which a RAW file's own directory gives.
plist::Dict rawExif(const StillDescription& still)
{
    // stillMetadata always includes the Exif dictionary, so dereferencing it here never finds it
    // missing.
    plist::Dict exif = *stillMetadata(still, 0, 0).at(ImageProperty::ExifDictionary).dictPtr();
    exif.erase(ImageProperty::ExifPixelXDimension);
    exif.erase(ImageProperty::ExifPixelYDimension);
    return exif;
}
}

Result<plist::Data> encodeRawPhoto(const PixelBuffer& sensorPicture, const StillDescription& still)
{
    // Only BGRA is accepted, because both the preview and the mosaic read 4-byte B, G, R pixels.
    if (sensorPicture.pixelFormat() != PixelFormat::BGRA32)
        return makeError("the RAW photo's picture is not in BGRA");
    dng::RawPicture raw;
    raw.width = sensorPicture.width();
    raw.height = sensorPicture.height();
    // The largest 14-bit value.
    raw.whiteLevel = 16383;
    raw.asShotGains = still.gains;
    raw.exifOrientation = exifOrientationNumber(still.orientation);
    raw.make = still.make;
    raw.model = still.model;
    raw.dateTime = exifDateTime(still.captureTime);
    raw.exif = rawExif(still);
    raw.preview = rawPreview(sensorPicture);
    // The tables are built once, so each mosaic sample is a single lookup.
    const SensorSamples samples(still.gains, raw.whiteLevel);
    // Red-green over green-blue: each pixel keeps the one channel its filter lets through.
    raw.mosaicRow = [&](int y, std::span<uint16_t> row) {
        const uint8_t* pixel = sensorPicture.baseAddress() + size_t(y) * sensorPicture.bytesPerRow();   // B, G, R
        // On even rows, even columns take red (pixel[2]) and odd columns take green of the next
        // pixel (pixel[5]). On odd rows, even columns take green (pixel[1]) and odd columns take
        // blue (pixel[4]).
        const int even = y % 2 == 0 ? 0 : 1, odd = y % 2 == 0 ? 1 : 2;
        const uint16_t* evenSamples = samples.channel[even];
        const uint16_t* oddSamples = samples.channel[odd];
        size_t x = 0;
        for (; x + 1 < row.size(); x += 2, pixel += 8) {
            row[x] = evenSamples[pixel[2 - even]];
            row[x + 1] = oddSamples[pixel[4 + 2 - odd]];
        }
        // For an odd width, the last column gets only the even-column sample.
        if (x < row.size())
            row[x] = evenSamples[pixel[2 - even]];
    };
    return dng::write(raw);
}

}
