#pragma once
#include <string>

// The manual panel's shutter slider: a position p in 0..1 maps to a duration p^5 (max - min) + min, so most of
// the slider's travel goes to the short durations people use. The shortest duration is never below 1 ms.
namespace shuttercurve {

inline constexpr double EXPOSURE_MINIMUM_DURATION = 0.001;
inline constexpr double EXPOSURE_DURATION_POWER = 5;

struct Limits {
    double min = EXPOSURE_MINIMUM_DURATION;   // seconds
    double max = 1;
};
// The curve's ends for a format's shortest and longest durations (seconds).
Limits limitsForFormat(double formatMinSeconds, double formatMaxSeconds);

double durationForPosition(double position, Limits limits);
// The position showing `seconds`; durations outside the curve's ends give its ends, never NaN.
float positionForDuration(double seconds, Limits limits);

// "1/250" for 0.004 s, "1/2.0" for 0.5 s, "1.25" for 1.25 s.
std::string durationLabel(double seconds);

}
