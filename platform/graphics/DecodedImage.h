#pragma once
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageOrientation.h"

// A codec's output: the stored bitmap and how it is to be shown.
struct DecodedImage {
    Bitmap bitmap;
    ImageOrientation orientation = ImageOrientation::Up;
};
