#pragma once
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

// The picture as shown (its orientation baked in), resized to exactly width x height pixels: upright, scale 1.
Result<Image> imageResizedUpright(const Image& image, int width, int height);

// The picture as shown, upright, with its longer side at most `maxLongSide` pixels (aspect kept, never
// enlarged).
Result<Image> imageScaledToFitUpright(const Image& image, int maxLongSide);
