#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixFFT.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixPlan.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int maxFactors = 15;

template<typename... Args>
std::string formatted(const char* format, Args... args)
{
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// One line of the transform, gathered into contiguous split arrays.
struct LineBuffer {
    std::vector<float> re, im;
};

LineBuffer& lineBuffer(int n)
{
    thread_local LineBuffer buffer;
    if (int(buffer.re.size()) < n) {
        buffer.re.resize(n);
        buffer.im.resize(n);
    }
    return buffer;
}

}

Result<std::vector<int>> fft_factors(int n)
{
    const int asPassed = n;
    n = std::abs(n);
    if (n == 0)
        return makeError("error - fft parameter n is zero");
    std::vector<int> factors;
    int rest = n;
    while (rest % 16 == 0) {
        factors.push_back(4);
        rest /= 16;
    }
    for (int j = 3; static_cast<long long>(j) * j <= rest; j += 2) {
        while (rest % (j * j) == 0) {
            factors.push_back(j);
            rest /= j * j;
        }
    }
    size_t squares;
    if (rest <= 4) {
        squares = factors.size();
        if (rest != 1)
            factors.push_back(rest);
    } else {
        if (rest % 4 == 0) {
            factors.push_back(2);
            rest /= 4;
        }
        squares = factors.size();
        for (int j = 2; j <= rest; j = ((j + 1) / 2) * 2 + 1) {
            if (rest % j == 0) {
                factors.push_back(j);
                rest /= j;
            }
        }
    }
    if (factors.size() + squares > maxFactors)
        return makeError(formatted("error - fft parameter n has more than 15 factors : %d", asPassed));
    for (size_t i = squares; i > 0; --i)
        factors.push_back(factors[i - 1]);
    return factors;
}

void fft_(float* a, float* b, int nseg, int n, int nspn, int isn)
{
    const int nAsPassed = n;
    n = std::abs(n);
    if (n == 1)
        return;
    long long span = std::llabs(static_cast<long long>(n) * nspn);
    long long total = std::llabs(span * nseg);
    if (static_cast<long long>(isn) * total == 0) {
        zlog::error(formatted("error - zero in fft parameters %d %d %d %d", nseg, nAsPassed, int(span), isn));
        return;
    }
    if (auto factors = fft_factors(nAsPassed); !factors) {
        zlog::error(factors.error().message);
        return;
    }

    const bool inverse = isn > 0;
    const long long step = std::abs(isn);
    const long long stride = std::abs(nspn);
    const long long segments = std::abs(nseg);
    const float scale = inverse ? 1.0f / float(n) : 1.0f;
    MixedRadixPlan& plan = MixedRadixPlan::forLength(n);
    LineBuffer& line = lineBuffer(n);
    float* re = line.re.data();
    float* im = line.im.data();
    for (long long segment = 0; segment < segments; ++segment) {
        for (long long column = 0; column < stride; ++column) {
            const long long first = segment * span + column;
            for (int j = 0; j < n; ++j) {
                long long at = (first + j * stride) * step;
                re[j] = a[at];
                im[j] = b[at];
            }
            plan.transform(re, im, inverse);
            for (int j = 0; j < n; ++j) {
                long long at = (first + j * stride) * step;
                a[at] = re[j] * scale;
                b[at] = im[j] * scale;
            }
        }
    }
}

void reals_(float* a, float* b, int n, int isn)
{
    if (static_cast<long long>(std::abs(n)) * isn == 0) {
        zlog::error(formatted("error - zero in reals parameters : %d : %d ", n, isn));
        return;
    }
    n = std::abs(n);
    const long long step = std::abs(isn);
    MixedRadixPlan& plan = MixedRadixPlan::forLength(n);
    const float* cosines = plan.halfTurnCos().data();
    const float* sines = plan.halfTurnSin().data();   // -sin(πk/n)

    if (isn < 0) {
        a[n * step] = a[0];
        b[n * step] = b[0];
    }
    for (int k = 0; k <= n - k; ++k) {
        const long long lo = k * step, hi = (n - k) * step;
        const float c = cosines[k];
        const float s = isn < 0 ? sines[k] : -sines[k];
        const float lr = a[lo], li = b[lo], hr = a[hi], hi_ = b[hi];
        // even part e and odd part o of the pair, o already turned by the half-turn rotation
        const float er = 0.5f * (lr + hr), ei = 0.5f * (li - hi_);
        float dr, di;
        if (isn < 0) {
            dr = 0.5f * (li + hi_);    // (z_k - conj z_{n-k}) / 2i
            di = -0.5f * (lr - hr);
        } else {
            dr = 0.5f * (lr - hr);     // (x_k - conj x_{n-k}) / 2
            di = 0.5f * (li + hi_);
        }
        const float orr = dr * c - di * s, oi = dr * s + di * c;
        if (isn < 0) {
            // x_k = e + o, x_{n-k} = conj(e - o)
            a[hi] = er - orr;
            b[hi] = -(ei - oi);
            a[lo] = er + orr;
            b[lo] = ei + oi;
        } else {
            // z_k = e + i o, z_{n-k} = conj(e - i o); slot n is not part of the half-length transform
            if (k != 0) {
                a[hi] = er + oi;
                b[hi] = -(ei - orr);
            }
            a[lo] = er - oi;
            b[lo] = ei + orr;
        }
    }
}
