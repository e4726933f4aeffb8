#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <cstdint>

// How a Turbo recording's eight thumbnails are taken and drawn.
namespace turbothumbnails {

inline constexpr int count = 8;
inline constexpr double height = 150;
inline constexpr double jpegQuality = 0.1;

// Thumbnail `i` lies at about i/8 of the movie: trunc(i x duration) / 8 seconds.
MediaTime timeOf(int i, double durationSeconds);

// The image scaled by `rate` and turned upright for the interface orientation the frames were recorded in
// (portrait-shaped frames): 3 and 4 turn it a quarter left or right, into a context with its sides swapped;
// every other value, unknown ones included, counts as portrait.
Image resizeImage(const Image& image, InterpolationQuality quality, double rate, int64_t orientation);

}
