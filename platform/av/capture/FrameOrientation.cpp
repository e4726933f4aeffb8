/*
 * Makes a BGRA copy of a pixel buffer as it is shown under an image orientation, reading the
 * source as four bytes a pixel. The target's sides swap whenever the orientation swaps axes. Up is
 * copied row by row, and every other orientation fills each target pixel from the source pixel
 * that its centre maps to through displayToStoredTransform.
 */
#include "platform/av/capture/FrameOrientation.h"

#include <algorithm>
#include <cstring>

namespace av {

std::shared_ptr<PixelBuffer> orientedCopy(const PixelBuffer& source, ImageOrientation orientation)
{
    const int w = source.width(), h = source.height();
    const bool swaps = orientationSwapsAxes(orientation);
    auto target = PixelBuffer::create(swaps ? h : w, swaps ? w : h, PixelFormat::BGRA32);
    // The row-by-row copy steps each buffer by its own bytesPerRow, which may be more than w × 4.
    if (orientation == ImageOrientation::Up) {
        for (int y = 0; y < h; ++y)
            std::memcpy(target->baseAddress() + size_t(y) * target->bytesPerRow(),
                        source.baseAddress() + size_t(y) * source.bytesPerRow(), size_t(w) * 4);
        return target;
    }
    // Pixel centres of the shown picture map to pixel centres of the stored one.
    const AffineTransform shownToStored = displayToStoredTransform(orientation, w, h);
    for (int y = 0; y < target->height(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(target->baseAddress() + size_t(y) * target->bytesPerRow());
        for (int x = 0; x < target->width(); ++x) {
            Point stored = shownToStored.apply(Point{x + 0.5, y + 0.5});
            // Truncating the mapped centre picks the stored pixel that contains it; the clamp
            // keeps a centre that lands on or just past an edge inside the source.
            int sx = std::clamp(int(stored.x), 0, w - 1), sy = std::clamp(int(stored.y), 0, h - 1);
            std::memcpy(&out[x], source.baseAddress() + size_t(sy) * source.bytesPerRow() + size_t(sx) * 4, 4);
        }
    }
    return target;
}

}
