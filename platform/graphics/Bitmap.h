#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/ImageOrientation.h"

// Pixels of a picture: 8-bit RGBA in memory order R, G, B, A, alpha premultiplied, rows top to bottom with
// no padding (stride = width * 4).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {}

    size_t stride() const { return size_t(width) * 4; }
    uint8_t* row(int y) { return pixels.data() + size_t(y) * stride(); }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * stride(); }
    uint8_t* pixel(int x, int y) { return row(y) + size_t(x) * 4; }
    const uint8_t* pixel(int x, int y) const { return row(y) + size_t(x) * 4; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

using BitmapRef = std::shared_ptr<const Bitmap>;

// The bitmap as it is shown under `orientation`, turned into an upright bitmap (an exact pixel shuffle).
Bitmap bitmapApplyingOrientation(const Bitmap& source, ImageOrientation orientation);

// Straight alpha to premultiplied and back, in place.
void premultiplyAlpha(Bitmap& bitmap);
void unpremultiplyAlpha(Bitmap& bitmap);
bool bitmapIsOpaque(const Bitmap& bitmap);
