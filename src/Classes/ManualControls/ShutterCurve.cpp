/*
 * Maps the shutter slider's positions to durations and back along a fifth-power curve, and formats
 * durations as labels.
 */
#include "src/Classes/ManualControls/ShutterCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace shuttercurve {

Limits limitsForFormat(double formatMinSeconds, double formatMaxSeconds)
{
    return {std::max(formatMinSeconds, EXPOSURE_MINIMUM_DURATION), formatMaxSeconds};
}

double durationForPosition(double position, Limits limits)
{
    // With limits 0.001..1, position 0.5 gives 0.03125 × 0.999 + 0.001 ≈ 0.0322 s.
    return std::pow(position, EXPOSURE_DURATION_POWER) * (limits.max - limits.min) + limits.min;
}

float positionForDuration(double seconds, Limits limits)
{
    // Equal, inverted or NaN limits give position 0 instead of a division by zero.
    if (!(limits.max > limits.min))
        return 0;
    const double ratio = std::clamp((seconds - limits.min) / (limits.max - limits.min), 0.0, 1.0);
    return float(std::pow(ratio, 1.0 / EXPOSURE_DURATION_POWER));
}

std::string durationLabel(double seconds)
{
    char text[64];
    if (seconds < 1) {
        // Decimals follow the magnitude: 0.004 s has floor(log10) −3, so 0 decimals and "1/250";
        // 0.5 s has −1, so 1 decimal and "1/2.0".
        const int decimals = std::max(0, int(std::floor(std::log10(seconds))) + 2);
        std::snprintf(text, sizeof text, "1/%.*f", decimals, 1.0 / seconds);
    } else {
        std::snprintf(text, sizeof text, "%.2f", seconds);
    }
    return text;
}

}
