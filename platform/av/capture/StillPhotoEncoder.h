#pragma once
#include <string>

#include "platform/av/capture/PhotoSettings.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

// What the camera knew when a still was taken, for the file's metadata.
struct StillDescription {
    ImageOrientation orientation = ImageOrientation::Up;   // how the sensor picture is turned to be shown
    std::string make = "Apple";
    std::string model;       // the phone's marketing name
    std::string lensModel;   // "iPhone 14 Pro back camera 6.86mm f/1.78"
    float fNumber = 1.8f;
    float focalLength = 4.2f;
    double exposureSeconds = 0.01;
    float ISO = 100;
    float exposureBias = 0;
    bool flashFired = false;
    double captureTime = 0;    // seconds since 1970
    WhiteBalanceGains gains;   // what the camera applied, for a RAW file's neutral
};

// The metadata dictionaries of a still ({Exif}, {TIFF}, Orientation), as the file and the photo object carry them.
plist::Dict stillMetadata(const StillDescription& still, int pixelWidth, int pixelHeight);

// A processed photo: the BGRA sensor picture coded as JPEG or HEIC, with its metadata and orientation.
Result<plist::Data> encodeProcessedPhoto(const PixelBuffer& sensorPicture, const StillDescription& still,
                                         PhotoCodec codec);

// The longest side of a RAW photo's preview: large enough for a phone's screen-size copy, small next to the RAW
// samples.
inline constexpr int kRawPreviewLongSide = 1024;
// The whole factor a RAW photo's preview is the picture of `picture`'s size reduced by: the smallest that brings its
// long side within kRawPreviewLongSide.
int rawPreviewReduction(Dimensions picture);

// A RAW photo as DNG: the picture taken back to the sensor's linear values before white balance, as its Bayer
// mosaic, with a small copy of the processed picture as its preview. Beside the picture it takes only the file's
// own memory (a sample a pixel) and the preview's.
Result<plist::Data> encodeRawPhoto(const PixelBuffer& sensorPicture, const StillDescription& still);
}
