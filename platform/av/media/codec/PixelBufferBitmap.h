#pragma once
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/graphics/Bitmap.h"

namespace av {

// A BGRA buffer's picture as an RGBA bitmap with every pixel opaque (camera and movie frames carry no alpha).
Bitmap opaqueBitmapFromBGRA(const PixelBuffer& buffer);
// A bitmap's picture as a new BGRA buffer of the same size, alpha kept as it is.
std::shared_ptr<PixelBuffer> bgraPixelBufferFromBitmap(const Bitmap& bitmap);
}
