#pragma once
#include <cstdint>
#include <span>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/ImageFormat.h"

// PNG through libpng. PNG carries no orientation: pictures are stored upright.
namespace png {

Result<ImageInfo> readInfo(std::span<const uint8_t> data);
Result<DecodedImage> decode(std::span<const uint8_t> data);
Result<plist::Data> encode(const Bitmap& bitmap);

}
