/*
 * Pixel operations on bitmaps with 4 bytes per pixel. One turns a stored bitmap into its shown
 * orientation. Others convert colour between straight and premultiplied alpha, skipping fully
 * opaque pixels, which both conversions leave unchanged.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>

Bitmap bitmapApplyingOrientation(const Bitmap& source, ImageOrientation orientation)
{
    if (orientation == ImageOrientation::Up)
        return source;
    bool swaps = orientationSwapsAxes(orientation);
    Bitmap result = Bitmap::uninitialised(swaps ? source.height : source.width, swaps ? source.width : source.height);
    // The centre of shown pixel (x, y) maps to the centre of a stored pixel; step along x and y in whole pixels.
    AffineTransform t = displayToStoredTransform(orientation, source.width, source.height);
    Point origin = t.apply(Point{0.5, 0.5});
    // Subtracting 0.5 turns the mapped pixel centre back into a stored pixel index.
    int x0 = int(origin.x - 0.5), y0 = int(origin.y - 0.5);
    // The coefficients are truncated to integers and used as steps. Moving one shown pixel right
    // adds (a, b) to the stored position, and moving one row down adds (c, d).
    int stepXx = int(t.a), stepXy = int(t.b), stepYx = int(t.c), stepYy = int(t.d);
    const auto* src = reinterpret_cast<const uint32_t*>(source.pixels.data());
    auto* dst = reinterpret_cast<uint32_t*>(result.pixels.data());
    for (int y = 0; y < result.height; ++y) {
        int sx = x0 + stepYx * y, sy = y0 + stepYy * y;
        uint32_t* out = dst + size_t(y) * size_t(result.width);
        for (int x = 0; x < result.width; ++x) {
            out[x] = src[size_t(sy) * size_t(source.width) + size_t(sx)];
            sx += stepXx;
            sy += stepXy;
        }
    }
    return result;
}

// Calls `convert` with each pixel that is not fully opaque.
template<typename Convert>
static void forEachTranslucentPixel(Bitmap& bitmap, Convert convert)
{
    for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        uint8_t* p = &bitmap.pixels[i];
        if (p[3] != 255)
            convert(p, unsigned(p[3]));
    }
}

void premultiplyAlpha(Bitmap& bitmap)
{
    forEachTranslucentPixel(bitmap, [](uint8_t* p, unsigned a) {
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t((p[c] * a + 127) / 255);
    });
}

void unpremultiplyAlpha(Bitmap& bitmap)
{
    forEachTranslucentPixel(bitmap, [](uint8_t* p, unsigned a) {
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : uint8_t(std::min(255u, (p[c] * 255 + a / 2) / a));
    });
}

bool bitmapIsOpaque(const Bitmap& bitmap)
{
    // Starting at 3 reads the alpha byte of each pixel; an empty bitmap counts as opaque.
    for (size_t i = 3; i < bitmap.pixels.size(); i += 4)
        if (bitmap.pixels[i] != 255)
            return false;
    return true;
}
