#pragma once
#include "platform/av/media/PixelBuffer.h"
#include "platform/graphics/Bitmap.h"

namespace av {

// A BGRA buffer's picture as an RGBA bitmap with every pixel opaque (camera and movie frames carry no alpha).
Bitmap opaqueBitmapFromBGRA(const PixelBuffer& buffer);

}
