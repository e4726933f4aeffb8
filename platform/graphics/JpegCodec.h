#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/ImageFormat.h"

// JPEG through libjpeg-turbo. Damaged or truncated data is refused, never returned as a partial picture.
namespace jpeg {

Result<ImageInfo> readInfo(std::span<const uint8_t> data);

// Decodes at the smallest of libjpeg's scales (n/8) whose longer side still reaches `minimumLongSide`
// (0: full size). The orientation comes from the EXIF block.
Result<DecodedImage> decode(std::span<const uint8_t> data, int minimumLongSide = 0);

// Quality 0 to 1 as the platform gives it. The EXIF block (TIFF-structured, may be empty) and the XMP packet
// (may be empty) are written as APP1 segments.
Result<plist::Data> encode(const Bitmap& bitmap, double quality, std::span<const uint8_t> exifBlock = {},
                           const std::string& xmpPacket = {});

// The same from pixels where they lie: rows `bytesPerRow` apart, each pixel four bytes in memory order B, G, R
// (`bgr`) or R, G, B, the fourth ignored. A camera's buffer is coded without being copied first.
Result<plist::Data> encodePixels(const uint8_t* pixels, int width, int height, size_t bytesPerRow, bool bgr,
                                 double quality, std::span<const uint8_t> exifBlock = {},
                                 const std::string& xmpPacket = {});

// The EXIF block (without the "Exif\0\0" prefix) of JPEG data, empty when it has none.
std::span<const uint8_t> exifBlockOf(std::span<const uint8_t> data);

}
