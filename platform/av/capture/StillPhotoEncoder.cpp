#include "platform/av/capture/StillPhotoEncoder.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/av/capture/DngWriter.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/graphics/BitmapResampler.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace av {

namespace {

std::string exifDateTime(double secondsSince1970)
{
    std::time_t seconds = std::time_t(secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

// Large enough for a phone's screen-size copy, small next to the RAW samples.
constexpr int kPreviewLongSide = 1024;

Bitmap rawPreview(const PixelBuffer& sensorPicture)
{
    Bitmap full = opaqueBitmapFromBGRA(sensorPicture);
    const int longSide = std::max(full.width, full.height);
    if (longSide <= kPreviewLongSide)
        return full;
    const double factor = double(kPreviewLongSide) / longSide;
    return resampleBitmap(full, std::max(1, int(std::lround(full.width * factor))),
                          std::max(1, int(std::lround(full.height * factor))));
}

// sRGB-coded value to linear light, by table.
struct Linearise {
    float table[256];
    Linearise()
    {
        for (int v = 0; v < 256; ++v) {
            double c = v / 255.0;
            table[v] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};

}

plist::Dict stillMetadata(const StillDescription& still, int pixelWidth, int pixelHeight)
{
    using namespace ImageProperty;
    const std::string date = exifDateTime(still.captureTime);
    char subsec[8];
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
        {ExifLensModel, still.lensModel},
    };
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
    plist::Dict properties = stillMetadata(still, sensorPicture.width(), sensorPicture.height());
    if (codec == PhotoCodec::JPEG)
        return encodeJpegFromBGRA(sensorPicture.baseAddress(), sensorPicture.width(), sensorPicture.height(),
                                  sensorPicture.bytesPerRow(), still.orientation, 0.9, properties);
    Image image(opaqueBitmapFromBGRA(sensorPicture), still.orientation);
    return encodeImage(image, ImageFormat::Heic, 0.75, properties);
}

Result<plist::Data> encodeRawPhoto(const PixelBuffer& sensorPicture, const StillDescription& still, bool linear)
{
    static const Linearise linearise;
    dng::RawPicture raw;
    raw.width = sensorPicture.width();
    raw.height = sensorPicture.height();
    raw.linear = linear;
    raw.whiteLevel = linear ? 65535 : 16383;
    raw.asShotGains = still.gains;
    raw.exifOrientation = exifOrientationNumber(still.orientation);
    raw.make = still.make;
    raw.model = still.model;
    raw.dateTime = exifDateTime(still.captureTime);
    raw.preview = rawPreview(sensorPicture);
    // Undo the white balance the picture went through: the sensor saw each channel divided by its gain
    // (relative to green).
    const WhiteBalanceGains& g = still.gains;
    const float undo[3] = {g.greenGain / g.redGain, 1.0f, g.greenGain / g.blueGain};
    const float scale = raw.whiteLevel;
    auto sample = [&](uint8_t coded, int channel) {
        return uint16_t(std::lround(std::min(1.0f, linearise.table[coded] * undo[channel]) * scale));
    };
    raw.samples.resize(size_t(raw.width) * size_t(raw.height) * (linear ? 3 : 1));
    size_t i = 0;
    for (int y = 0; y < raw.height; ++y) {
        const uint8_t* row = sensorPicture.baseAddress() + size_t(y) * sensorPicture.bytesPerRow();
        for (int x = 0; x < raw.width; ++x) {
            const uint8_t* p = row + size_t(x) * 4;   // B, G, R
            if (linear) {
                raw.samples[i++] = sample(p[2], 0);
                raw.samples[i++] = sample(p[1], 1);
                raw.samples[i++] = sample(p[0], 2);
            } else {
                // Red-green over green-blue.
                int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
                raw.samples[i++] = sample(p[2 - channel], channel);
            }
        }
    }
    return dng::write(raw);
}

}
