/*
 * Fills bitmaps, four bytes to a pixel, with test patterns: colour from coordinates, from smooth
 * waves, or one fixed colour.
 */
#include "tests/support/TestImages.h"

#include <cmath>

namespace testimages {

Bitmap coordinateBitmap(int width, int height, int step)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            // The uint8_t conversion wraps modulo 256: with step 1, column 300 gets red 44, so
            // columns stay distinct only up to 256 wide.
            p[0] = uint8_t(x * step);
            p[1] = uint8_t(y * step);
            p[2] = 0x40;
            p[3] = 255;
        }
    return bitmap;
}

Bitmap photoLikeBitmap(int width, int height)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double u = double(x) / width, v = double(y) / height;
            double wave = std::sin(u * 23 + v * 7) * std::cos(v * 17 - u * 3);
            uint8_t* p = bitmap.pixel(x, y);
            // With wave in -1..1 and u, v in 0..1, red stays in 27..247, green in 20..250 and blue
            // in 60..240, so no value passes 255.
            p[0] = uint8_t(std::lround(127 + 100 * wave * u + 20 * v));
            p[1] = uint8_t(std::lround(60 + 150 * v - 40 * wave));
            p[2] = uint8_t(std::lround(90 + 120 * u * (1 - v) + 30 * wave));
            p[3] = 255;
        }
    return bitmap;
}

Bitmap solidBitmap(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Bitmap bitmap(width, height);
    for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        bitmap.pixels[i] = r;
        bitmap.pixels[i + 1] = g;
        bitmap.pixels[i + 2] = b;
        bitmap.pixels[i + 3] = a;
    }
    return bitmap;
}

}
