#pragma once
#include <cstdint>

#include "platform/graphics/Bitmap.h"

// Small pictures whose every pixel can be told apart, so turning, scaling and drawing can be checked.
namespace testimages {

// Each pixel's red is its column and green its row (times `step`), blue 0x40, opaque.
Bitmap coordinateBitmap(int width, int height, int step = 1);

// A smooth, opaque picture with detail at several scales, as a photo has (codec and scaling tests).
Bitmap photoLikeBitmap(int width, int height);

// A filled rectangle of one colour, given premultiplied.
Bitmap solidBitmap(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}
