#pragma once
#include "platform/graphics/Bitmap.h"

// Resizes a bitmap to exactly width x height with a Lanczos-3 filter widened by the reduction factor, so
// that shrinking averages every source pixel (no aliasing) and enlarging stays sharp.
Bitmap resampleBitmap(const Bitmap& source, int width, int height);
