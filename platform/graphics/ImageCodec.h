#pragma once
#include <cstdint>
#include <span>

#include "platform/foundation/Result.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/ImageFormat.h"

// Reading image data of any of the platform's formats, chosen by the data's signature.
namespace imagecodec {

Result<ImageInfo> readInfo(std::span<const uint8_t> data);

// Pictures beyond decodelimits::kMaxPixels are refused, and running out of memory is an error.
// `minimumLongSide` lets a codec that can decode smaller (JPEG) do so while the stored bitmap's longer side
// still reaches it; 0 decodes at full size.
Result<DecodedImage> decode(std::span<const uint8_t> data, int minimumLongSide = 0);

}
