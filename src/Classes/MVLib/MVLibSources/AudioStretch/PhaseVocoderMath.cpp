/*
 * Builds the vocoder's windows: Kaiser over its whole length from the Bessel function I0, Hann and
 * Hamming as right halves from the centre outward.
 */
#include "src/Classes/MVLib/MVLibSources/AudioStretch/PhaseVocoderMath.h"

#include <cmath>
#include <numbers>

double besseli(double x)
{
    const double a = std::fabs(x);
    // Below 3.75 a series in (x/3.75)² is used; above, e^a/√a times a series in 3.75/a.
    if (a < 3.75) {
        double y = (x / 3.75) * (x / 3.75);
        return 1.0
            + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
    }
    double y = 3.75 / a;
    return (std::exp(a) / std::sqrt(a))
        * (0.39894228
           + y
               * (0.01328592
                  + y
                      * (0.00225319
                         + y
                             * (-0.00157565
                                + y
                                    * (0.00916281
                                       + y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377))))))));
}

void kaiser(float* w, int len, double beta)
{
    const double ibeta = 1.0 / besseli(beta);
    const double xind = double(len - 1) * double(len - 1);
    const double end = double(len) / 2.0;
    int i = 0;
    // With len 4, n runs -1.9, -0.9, 0.1, 1.1; at -1.9, 4n²/xind is 14.44/9, above 1.
    for (double n = -end + 0.1; n < end && i < len; n += 1.0, ++i)
        w[i] = float(besseli(beta * std::sqrt(1.0 - 4.0 * n * n / xind)) * ibeta);
    // the first point lies just outside the window, where the square root has no real value
    w[0] = w[len - 1];
}

void vonhann(float* w, int half, int even)
{
    const float step = std::numbers::pi_v<float> / float(half);
    // An even window has no centre sample: w[i] lies half a step out, and w[half], past the edge,
    // is zero.
    if (even) {
        for (int i = 0; i < half; ++i)
            w[i] = float(0.5 + 0.5 * std::cos(double(step) * (i + 0.5)));
        w[half] = 0.0f;
    } else {
        w[0] = 1.0f;
        for (int i = 1; i <= half; ++i)
            w[i] = float(0.5 + 0.5 * std::cos(double(step) * i));
    }
}

void hamming(float* w, int half, int even)
{
    // Same layout as vonhann; the odd window's outermost value is 0.54 − 0.46 = 0.08, where Hann
    // reaches 0.
    const double step = std::numbers::pi / half;
    if (even) {
        for (int i = 0; i < half; ++i)
            w[i] = float(0.54 + 0.46 * std::cos(step * (i + 0.5)));
        w[half] = 0.0f;
    } else {
        w[0] = 1.0f;
        for (int i = 1; i <= half; ++i)
            w[i] = float(0.54 + 0.46 * std::cos(step * i));
    }
}
