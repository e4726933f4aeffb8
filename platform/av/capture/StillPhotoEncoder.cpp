#include "platform/av/capture/StillPhotoEncoder.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/av/capture/DngWriter.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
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

// The processed picture made small, straight from the sensor's buffer: no full-size copy of it is made.
Result<Bitmap> rawPreview(const PixelBuffer& sensorPicture)
{
    const int longSide = std::max(sensorPicture.width(), sensorPicture.height());
    const double factor = std::min(1.0, double(kPreviewLongSide) / longSide);
    const ffmpeg::FramePtr frame = ffmpeg::makeFrame();
    if (!frame)
        return makeError("no memory for the RAW photo's preview");
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = std::max(1, int(std::lround(sensorPicture.width() * factor)));
    frame->height = std::max(1, int(std::lround(sensorPicture.height() * factor)));
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return makeError("no memory for the RAW photo's preview");
    FrameScaler scaler;
    if (Result<void> scaled = scaler.scale(sensorPicture, *frame); !scaled)
        return scaled.error();
    Bitmap preview = Bitmap::uninitialised(frame->width, frame->height);
    for (int y = 0; y < preview.height; ++y) {
        const uint8_t* source = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
        uint8_t* target = preview.row(y);
        std::copy(source, source + size_t(preview.width) * 4, target);
        for (int x = 0; x < preview.width; ++x)
            target[x * 4 + 3] = 255;
    }
    return preview;
}

// The sensor's 14-bit linear sample of each sRGB-coded value of a channel, before the white balance the picture
// went through: the sensor saw each channel divided by its gain (relative to green).
struct SensorSamples {
    uint16_t channel[3][256];
    SensorSamples(const WhiteBalanceGains& gains, uint16_t whiteLevel)
    {
        const double undo[3] = {gains.greenGain / gains.redGain, 1.0, gains.greenGain / gains.blueGain};
        for (int v = 0; v < 256; ++v) {
            const double coded = v / 255.0;
            const double linear = coded <= 0.04045 ? coded / 12.92 : std::pow((coded + 0.055) / 1.055, 2.4);
            for (int c = 0; c < 3; ++c)
                channel[c][v] = uint16_t(std::lround(std::min(1.0, linear * undo[c]) * whiteLevel));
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

Result<plist::Data> encodeRawPhoto(const PixelBuffer& sensorPicture, const StillDescription& still)
{
    if (sensorPicture.pixelFormat() != PixelFormat::BGRA32)
        return makeError("the RAW photo's picture is not in BGRA");
    dng::RawPicture raw;
    raw.width = sensorPicture.width();
    raw.height = sensorPicture.height();
    raw.whiteLevel = 16383;
    raw.asShotGains = still.gains;
    raw.exifOrientation = exifOrientationNumber(still.orientation);
    raw.make = still.make;
    raw.model = still.model;
    raw.dateTime = exifDateTime(still.captureTime);
    Result<Bitmap> preview = rawPreview(sensorPicture);
    if (!preview)
        return preview.error();
    raw.preview = std::move(preview.value());
    const SensorSamples samples(still.gains, raw.whiteLevel);
    // Red-green over green-blue: each pixel keeps the one channel its filter lets through.
    raw.mosaicRow = [&](int y, std::span<uint16_t> row) {
        const uint8_t* pixel = sensorPicture.baseAddress() + size_t(y) * sensorPicture.bytesPerRow();   // B, G, R
        const int even = y % 2 == 0 ? 0 : 1, odd = y % 2 == 0 ? 1 : 2;
        for (size_t x = 0; x < row.size(); ++x, pixel += 4) {
            const int channel = x % 2 == 0 ? even : odd;
            row[x] = samples.channel[channel][pixel[2 - channel]];
        }
    };
    return dng::write(raw);
}

}
