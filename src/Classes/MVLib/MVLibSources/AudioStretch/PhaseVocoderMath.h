#pragma once
#include <cmath>
#include <numbers>

// The phase vocoder's fast two-argument arc tangent and its window builders. A builder given `half` writes the
// right half of a window, w[0] at the centre to w[half]; `even` says the whole window has an even length.

// Angle of (x, y) from a rational approximation; its error reaches about 0.071 radian. Inline so that the
// vocoder's loop over the bins vectorises.
inline float arctan2(float y, float x)
{
    constexpr float quarterPi = std::numbers::pi_v<float> / 4;
    constexpr float threeQuarterPi = 3 * quarterPi;
    const float a = std::fabs(y) + 1e-9f;
    // right half: π/4 − (π/4)(x − a)/(x + a); left half: 3π/4 − (π/4)(x + a)/(a − x); one division either way
    const bool right = x >= 0;
    const float num = right ? x - a : x + a;
    const float den = right ? x + a : a - x;
    const float angle = (right ? quarterPi : threeQuarterPi) - quarterPi * (num / den);
    return y < 0 ? -angle : angle;
}

// Kaiser window of len values with parameter beta; the first value is the last one repeated.
void kaiser(float* w, int len, double beta);

void vonhann(float* w, int half, int even);
void hamming(float* w, int half, int even);

// The modified Bessel function I0, by its standard polynomial approximation.
double besseli(double x);
