#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageFormat.h"

// Encoding an image into one of the platform's formats, with metadata written in the same pass.
//
// JPEG and HEIC keep the stored bitmap and record the orientation (EXIF tag, HEIC rotation); PNG has no
// orientation readers agree on, so its pixels are turned upright. Quality runs from 0 to 1 (PNG ignores it).
// Properties (see ImagePropertyKeys.h) are written as exifproperties::write describes; an "Orientation" among
// them wins over the image's own.
Result<plist::Data> encodeImage(const Image& image, ImageFormat format, double quality,
                                const plist::Dict& properties = {});

// A camera's BGRA pixels (alpha ignored), rows `bytesPerRow` apart, as JPEG shown under `orientation`, with the
// properties' metadata; read where they lie, without making a bitmap of them.
Result<plist::Data> encodeJpegFromBGRA(const uint8_t* pixels, int width, int height, size_t bytesPerRow,
                                       ImageOrientation orientation, double quality, const plist::Dict& properties);

inline Result<plist::Data> imageJPEGRepresentation(const Image& image, double quality)
{
    return encodeImage(image, ImageFormat::Jpeg, quality);
}

inline Result<plist::Data> imagePNGRepresentation(const Image& image)
{
    return encodeImage(image, ImageFormat::Png, 1);
}
