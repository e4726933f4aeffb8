#pragma once
#include <cstddef>
#include <cstdint>

namespace av {

// Converts `rows` rows of a BGRA picture `width` wide (the first of them an even row of the picture) to 4:2:0 Y, Cb
// and Cr planes in BT.601, full range (the JPEG form, what a Motion-JPEG frame needs) or video range (what H.264
// takes): Y from each pixel, Cb and Cr from the mean of each 2 x 2 block (of the pixels there are, at an odd edge).
// `planes` point at the rows these fill: Y at the first row, Cb and Cr at its half. Several times faster than
// FFmpeg's scaler.
void convertBgraToYuv420(const uint8_t* bgra, size_t bgraBytesPerRow, int width, int rows, bool fullRange,
                         uint8_t* const planes[3], const int bytesPerRow[3]);
}
