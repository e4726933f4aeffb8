/*
 * Fixed integer values for each counting mode, from red to luminance.
 */
#pragma once
#include <cstdint>

// What LumioHistogramFilter counts.
enum LumioHistogramType : int32_t {
    LumioHistogramRed = 0,
    LumioHistogramGreen = 1,
    LumioHistogramBlue = 2,
    LumioHistogramRGB = 3,
    LumioHistogramLuminance = 4,
};
