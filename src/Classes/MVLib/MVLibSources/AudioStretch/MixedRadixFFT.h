#pragma once
#include "platform/foundation/Result.h"

#include <vector>

// Singleton's mixed-radix fast Fourier transform interface, for arrays of any length with at most 15 factors.
// The real and imaginary parts are stepped by |isn| (±2 with the imaginary array one place after the real one
// is one interleaved array); a negative isn transforms forward, unscaled, a positive one backward scaled by 1/n.

// Transforms in place nseg × n × nspn complex values along the dimension of length n, where nspn is the
// product of the dimensions after it and nseg of those before it. Bad parameters are logged and change nothing.
void fft_(float* a, float* b, int nseg, int n, int nspn, int isn);

// Turns a forward transform of 2n real values, seen as n complex values, into the n + 1 bins of the real
// transform (negative isn; each array needs n + 1 places), or the bins back into the half-length transform
// (positive isn) before a backward fft_.
void reals_(float* a, float* b, int n, int isn);

// The factors of n in the transform's order: the square factors, the others, the square factors mirrored.
// An error carrying the logged message when there are more than 15.
Result<std::vector<int>> fft_factors(int n);
