#pragma once
#include <memory>

#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

// A new BGRA buffer holding `source` as shown under `orientation` (turned and mirrored), for the connections
// that deliver their frames upright.
std::shared_ptr<PixelBuffer> orientedCopy(const PixelBuffer& source, ImageOrientation orientation);

}
