#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixFFT.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixPlan.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/SimdLanes.h"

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

// Split real and imaginary arrays of this thread: one line of a transform, or the pairs of reals_.
struct SplitBuffer {
    std::vector<float> re, im, re2, im2;
};

SplitBuffer& splitBuffer(size_t n)
{
    thread_local SplitBuffer buffer;
    if (buffer.re.size() < n) {
        for (auto* v : {&buffer.re, &buffer.im, &buffer.re2, &buffer.im2})
            v->resize(n);
    }
    return buffer;
}

// Value j of a line sits at a[j·step], b[j·step]. Step is a constant (±2: one interleaved array, read forwards
// or backwards) where that lets the loops vectorise, 0 when it is only known at run time.
template<long ConstantStep>
AUDIO_SIMD_CLONES void gather(const float* a, const float* b, long runtimeStep, long count, float* re, float* im)
{
    const long step = ConstantStep ? ConstantStep : runtimeStep;
    long j = 0;
    if constexpr (ConstantStep == 2 || ConstantStep == -2) {
        // eight values from sixteen floats: real parts at the even places, imaginary parts at the odd ones
        constexpr bool up = ConstantStep > 0;
        constexpr LaneIndexes reals =
            up ? LaneIndexes{0, 2, 4, 6, 8, 10, 12, 14} : LaneIndexes{14, 12, 10, 8, 6, 4, 2, 0};
        constexpr LaneIndexes imags =
            up ? LaneIndexes{1, 3, 5, 7, 9, 11, 13, 15} : LaneIndexes{15, 13, 11, 9, 7, 5, 3, 1};
        for (; j + laneWidth <= count; j += laneWidth) {
            const float* from = up ? a + 2 * j : a - 2 * j - 14;
            Lanes lo, hi;
            loadLanes(lo, from);
            loadLanes(hi, from + laneWidth);
            storeLanes(re + j, __builtin_shuffle(lo, hi, reals));
            storeLanes(im + j, __builtin_shuffle(lo, hi, imags));
        }
    }
    for (; j < count; ++j) {
        re[j] = a[j * step];
        im[j] = b[j * step];
    }
}

template<long ConstantStep>
AUDIO_SIMD_CLONES void scatter(const float* re, const float* im, long count, float scale, float* a, float* b,
                               long runtimeStep)
{
    const long step = ConstantStep ? ConstantStep : runtimeStep;
    long j = 0;
    if constexpr (ConstantStep == 2 || ConstantStep == -2) {
        constexpr bool up = ConstantStep > 0;
        constexpr LaneIndexes low =
            up ? LaneIndexes{0, 8, 1, 9, 2, 10, 3, 11} : LaneIndexes{7, 15, 6, 14, 5, 13, 4, 12};
        constexpr LaneIndexes high =
            up ? LaneIndexes{4, 12, 5, 13, 6, 14, 7, 15} : LaneIndexes{3, 11, 2, 10, 1, 9, 0, 8};
        for (; j + laneWidth <= count; j += laneWidth) {
            Lanes r, i;
            loadLanes(r, re + j);
            loadLanes(i, im + j);
            r *= scale;
            i *= scale;
            float* to = up ? a + 2 * j : a - 2 * j - 14;
            storeLanes(to, __builtin_shuffle(r, i, low));
            storeLanes(to + laneWidth, __builtin_shuffle(r, i, high));
        }
    }
    for (; j < count; ++j) {
        a[j * step] = re[j] * scale;
        b[j * step] = im[j] * scale;
    }
}

// Whether a line is one interleaved array with contiguous values.
bool interleaved(const float* a, const float* b, long step) { return step == 2 && b == a + 1; }

// The pairs (k, n − k) of reals_, k = 0 … count − 1, each combined with the rotation (c, s): forward into the
// bins x_k = e + o and x_{n−k} = conj(e − o), backward into z_k = e + i·o and z_{n−k} = conj(e − i·o), where e
// is the even part of the pair and o its odd part turned by the rotation. Results replace the inputs.
template<bool forward>
AUDIO_SIMD_CLONES void combinePairs(float* __restrict__ lr, float* __restrict__ li, float* __restrict__ hr,
                                    float* __restrict__ hi, const float* __restrict__ cosines,
                                    const float* __restrict__ sines, long count)
{
    for (long k = 0; k < count; ++k) {
        const float c = cosines[k], s = forward ? sines[k] : -sines[k];
        const float er = 0.5f * (lr[k] + hr[k]), ei = 0.5f * (li[k] - hi[k]);
        // forward: (z_k − conj z_{n−k}) / 2i; backward: (x_k − conj x_{n−k}) / 2
        const float dr = forward ? 0.5f * (li[k] + hi[k]) : 0.5f * (lr[k] - hr[k]);
        const float di = forward ? -0.5f * (lr[k] - hr[k]) : 0.5f * (li[k] + hi[k]);
        const float orr = dr * c - di * s, oi = dr * s + di * c;
        lr[k] = forward ? er + orr : er - oi;
        li[k] = forward ? ei + oi : ei + orr;
        hr[k] = forward ? er - orr : er + oi;
        hi[k] = forward ? oi - ei : orr - ei;
    }
}

template<long ConstantStep>
void realsWith(float* a, float* b, int n, long runtimeStep, bool forward)
{
    const long step = ConstantStep ? ConstantStep : runtimeStep;
    MixedRadixPlan& plan = MixedRadixPlan::forLength(n);
    const long pairs = n / 2 + 1;
    SplitBuffer& split = splitBuffer(size_t(pairs));
    // low members k = 0 … n/2 in order; high members n − k, read backwards from slot n
    gather<ConstantStep>(a, b, runtimeStep, pairs, split.re.data(), split.im.data());
    gather<ConstantStep ? -ConstantStep : 0>(a + n * step, b + n * step, -runtimeStep, pairs, split.re2.data(),
                                             split.im2.data());
    auto combine = forward ? combinePairs<true> : combinePairs<false>;
    combine(split.re.data(), split.im.data(), split.re2.data(), split.im2.data(), plan.halfTurnCos().data(),
            plan.halfTurnSin().data(), pairs);
    // High members first, so that the middle pair (its own partner) ends with the low member's value; backward,
    // slot n is not part of the half-length transform.
    const long highFrom = forward ? 0 : 1;
    scatter<ConstantStep ? -ConstantStep : 0>(split.re2.data() + highFrom, split.im2.data() + highFrom,
                                              pairs - highFrom, 1.0f, a + (n - highFrom) * step,
                                              b + (n - highFrom) * step, -runtimeStep);
    scatter<ConstantStep>(split.re.data(), split.im.data(), pairs, 1.0f, a, b, runtimeStep);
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
    thread_local int lastAccepted = 0;   // the vocoder transforms one length over and over
    if (n != lastAccepted) {
        if (auto factors = fft_factors(nAsPassed); !factors) {
            zlog::error(factors.error().message);
            return;
        }
        lastAccepted = n;
    }

    const bool inverse = isn > 0;
    const long step = std::abs(isn);
    const long long stride = std::abs(nspn);
    const long long segments = std::abs(nseg);
    const float scale = inverse ? 1.0f / float(n) : 1.0f;
    const long lineStep = long(stride) * step;
    const bool fast = stride == 1 && interleaved(a, b, step);
    MixedRadixPlan& plan = MixedRadixPlan::forLength(n);
    SplitBuffer& line = splitBuffer(size_t(n));
    float* re = line.re.data();
    float* im = line.im.data();
    for (long long segment = 0; segment < segments; ++segment) {
        for (long long column = 0; column < stride; ++column) {
            const long long first = (segment * span + column) * step;
            if (fast && plan.interleavedInPlace()) {
                plan.transformInterleaved(a + first, inverse, scale);
                continue;
            }
            if (fast)
                gather<2>(a + first, b + first, 2, n, re, im);
            else
                gather<0>(a + first, b + first, lineStep, n, re, im);
            const auto result = plan.transform({re, im}, inverse);
            if (fast)
                scatter<2>(result.re, result.im, n, scale, a + first, b + first, 2);
            else
                scatter<0>(result.re, result.im, n, scale, a + first, b + first, lineStep);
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
    const long step = std::abs(isn);
    const bool forward = isn < 0;
    if (forward) {
        a[n * step] = a[0];
        b[n * step] = b[0];
    }
    if (interleaved(a, b, step))
        realsWith<2>(a, b, n, step, forward);
    else
        realsWith<0>(a, b, n, step, forward);
}
