#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixPlan.h"

#include "src/Classes/MVLib/MVLibSources/AudioStretch/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <tuple>

namespace {

// Powers of two in as few passes of radix 16 at most as can be, the passes as even as can be and the largest
// last, so that the first pass keeps its columns; then the odd primes in ascending order.
std::vector<int> passRadices(int n)
{
    int twos = 0;
    while (n % 2 == 0) {
        ++twos;
        n /= 2;
    }
    std::vector<int> radices;
    const int passes = twos % 3 == 0 ? twos / 3 : (twos + 3) / 4;
    for (int i = 0; i < passes; ++i)
        radices.push_back(1 << (twos / passes + (i >= passes - twos % passes ? 1 : 0)));
    for (int p = 3; n > 1; p += 2) {
        if (static_cast<long long>(p) * p > n)
            p = n;
        while (n % p == 0) {
            radices.push_back(p);
            n /= p;
        }
    }
    return radices;
}

// ∓i·(re, im): the quarter turn of the forward (−i) or inverse (+i) transform.
template<bool Inverse, typename T>
inline void quarterTurn(T& re, T& im)
{
    T r = Inverse ? -im : im;
    im = Inverse ? re : -re;
    re = r;
}

// In-place unscaled DFT of R values, e^(∓2πi jk/R); T is a float or a set of lanes.
template<int R, bool Inverse, typename T>
__attribute__((always_inline)) inline void butterfly(T* re, T* im)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    if constexpr (R == 2) {
        T r = re[0] - re[1], i = im[0] - im[1];
        re[0] += re[1];
        im[0] += im[1];
        re[1] = r;
        im[1] = i;
    } else if constexpr (R == 4) {
        T t0r = re[0] + re[2], t0i = im[0] + im[2];
        T t1r = re[0] - re[2], t1i = im[0] - im[2];
        T t2r = re[1] + re[3], t2i = im[1] + im[3];
        T t3r = re[1] - re[3], t3i = im[1] - im[3];
        quarterTurn<Inverse>(t3r, t3i);
        re[0] = t0r + t2r;
        im[0] = t0i + t2i;
        re[2] = t0r - t2r;
        im[2] = t0i - t2i;
        re[1] = t1r + t3r;
        im[1] = t1i + t3i;
        re[3] = t1r - t3r;
        im[3] = t1i - t3i;
    } else if constexpr (R == 8) {
        // Even outputs: the 4-point DFT of a_k + a_{k+4}; odd outputs: of (a_k − a_{k+4}) turned by ω^k.
        constexpr float h = 0.70710678118654752440f;
        T ur[4], ui[4], vr[4], vi[4];
        for (int k = 0; k < 4; ++k) {
            ur[k] = re[k] + re[k + 4];
            ui[k] = im[k] + im[k + 4];
            vr[k] = re[k] - re[k + 4];
            vi[k] = im[k] - im[k + 4];
        }
        // ω = e^(∓iπ/4): ω¹ = h(1 ∓ i), ω² = ∓i, ω³ = h(−1 ∓ i)
        T r1 = h * (vr[1] + sign * vi[1]), i1 = h * (vi[1] - sign * vr[1]);
        vr[1] = r1;
        vi[1] = i1;
        quarterTurn<Inverse>(vr[2], vi[2]);
        T r3 = h * (sign * vi[3] - vr[3]), i3 = h * (-vi[3] - sign * vr[3]);
        vr[3] = r3;
        vi[3] = i3;
        butterfly<4, Inverse>(ur, ui);
        butterfly<4, Inverse>(vr, vi);
        for (int j = 0; j < 4; ++j) {
            re[2 * j] = ur[j];
            im[2 * j] = ui[j];
            re[2 * j + 1] = vr[j];
            im[2 * j + 1] = vi[j];
        }
    } else if constexpr (R == 16) {
        // Four 4-point DFTs down the columns j2 (inputs 4·j1 + j2), each result turned by ω^(j2·k1), then four
        // along the rows k1 into outputs k1 + 4·k2.
        T ar[4][4], ai[4][4];   // [k1][j2]
#pragma GCC unroll 4
        for (int j2 = 0; j2 < 4; ++j2) {
            T cr[4], ci[4];
            for (int j1 = 0; j1 < 4; ++j1) {
                cr[j1] = re[4 * j1 + j2];
                ci[j1] = im[4 * j1 + j2];
            }
            butterfly<4, Inverse>(cr, ci);
#pragma GCC unroll 4
            for (int k1 = 0; k1 < 4; ++k1) {
                const int e = j2 * k1;
                if (e == 0) {
                    ar[k1][j2] = cr[k1];
                    ai[k1][j2] = ci[k1];
                } else if (e == 4) {
                    quarterTurn<Inverse>(cr[k1], ci[k1]);
                    ar[k1][j2] = cr[k1];
                    ai[k1][j2] = ci[k1];
                } else {
                    const double angle = 2.0 * std::numbers::pi * double(e) / 16.0;
                    const float c = float(std::cos(angle)), sn = sign * float(std::sin(angle));
                    ar[k1][j2] = cr[k1] * c + ci[k1] * sn;
                    ai[k1][j2] = ci[k1] * c - cr[k1] * sn;
                }
            }
        }
#pragma GCC unroll 4
        for (int k1 = 0; k1 < 4; ++k1) {
            butterfly<4, Inverse>(ar[k1], ai[k1]);
            for (int k2 = 0; k2 < 4; ++k2) {
                re[k1 + 4 * k2] = ar[k1][k2];
                im[k1 + 4 * k2] = ai[k1][k2];
            }
        }
    } else if constexpr (R == 3) {
        const float h = sign * 0.86602540378443864676f;   // sin 120°
        T sr = re[1] + re[2], si = im[1] + im[2];
        T dr = re[1] - re[2], di = im[1] - im[2];
        T mr = re[0] - 0.5f * sr, mi = im[0] - 0.5f * si;
        T tr = h * di, ti = -h * dr;   // ∓i (√3/2) d
        re[0] += sr;
        im[0] += si;
        re[1] = mr + tr;
        im[1] = mi + ti;
        re[2] = mr - tr;
        im[2] = mi - ti;
    } else if constexpr (R == 5) {
        const float c1 = 0.30901699437494742410f;          // cos 72°
        const float c2 = -0.80901699437494742410f;         // cos 144°
        const float s1 = sign * 0.95105651629515357212f;   // sin 72°
        const float s2 = sign * 0.58778525229247312917f;   // sin 144°
        T s14r = re[1] + re[4], s14i = im[1] + im[4];
        T d14r = re[1] - re[4], d14i = im[1] - im[4];
        T s23r = re[2] + re[3], s23i = im[2] + im[3];
        T d23r = re[2] - re[3], d23i = im[2] - im[3];
        T m1r = re[0] + c1 * s14r + c2 * s23r, m1i = im[0] + c1 * s14i + c2 * s23i;
        T m2r = re[0] + c2 * s14r + c1 * s23r, m2i = im[0] + c2 * s14i + c1 * s23i;
        // ∓i (s1 d14 + s2 d23) and ∓i (s2 d14 − s1 d23)
        T u1r = s1 * d14i + s2 * d23i, u1i = -(s1 * d14r + s2 * d23r);
        T u2r = s2 * d14i - s1 * d23i, u2i = -(s2 * d14r - s1 * d23r);
        re[0] += s14r + s23r;
        im[0] += s14i + s23i;
        re[1] = m1r + u1r;
        im[1] = m1i + u1i;
        re[4] = m1r - u1r;
        im[4] = m1i - u1i;
        re[2] = m2r + u2r;
        im[2] = m2i + u2i;
        re[3] = m2r - u2r;
        im[3] = m2i - u2i;
    } else {
        // Any other odd R: output j pairs inputs k and R − k, so that one cosine and one sine serve two of them;
        // the roots fold to constants once the loops are unrolled.
        constexpr int half = R / 2;
        T sr[half], si[half], dr[half], di[half];
#pragma GCC unroll 8
        for (int k = 1; k <= half; ++k) {
            sr[k - 1] = re[k] + re[R - k];
            si[k - 1] = im[k] + im[R - k];
            dr[k - 1] = re[k] - re[R - k];
            di[k - 1] = im[k] - im[R - k];
        }
        const T x0r = re[0], x0i = im[0];
#pragma GCC unroll 8
        for (int j = 1; j <= half; ++j) {
            T er = x0r, ei = x0i, ur = T{}, ui = T{};
#pragma GCC unroll 8
            for (int k = 1; k <= half; ++k) {
                const double angle = 2.0 * std::numbers::pi * double((j * k) % R) / double(R);
                const float c = float(std::cos(angle)), sn = sign * float(std::sin(angle));
                er += c * sr[k - 1];
                ei += c * si[k - 1];
                ur += sn * di[k - 1];
                ui -= sn * dr[k - 1];
            }
            // ∓i·Σ sin·d: forward b_j = e − i·Σ, b_{R−j} = e + i·Σ
            re[j] = er + ur;
            im[j] = ei + ui;
            re[R - j] = er - ur;
            im[R - j] = ei - ui;
        }
#pragma GCC unroll 8
        for (int k = 0; k < half; ++k) {
            re[0] += sr[k];
            im[0] += si[k];
        }
    }
}

// How a pass turns its results: not at all (the last pass), by one rotation per group, or by one per lane.
enum class Turns { none, perGroup, perLane };

// Where a pass's values sit: split real and imaginary arrays, split arrays with the lanes outLane apart, or the
// caller's interleaved array (real, imaginary, real, …) at value index i·2, given as the real array.
enum class Layout { split, stridedSplit, interleaved };

template<Layout In>
__attribute__((always_inline)) inline void loadValues(Lanes& re, Lanes& im, const float* xr, const float* xi, long i)
{
    if constexpr (In == Layout::interleaved) {
        Lanes lo, hi;
        loadLanes(lo, xr + 2 * i);
        loadLanes(hi, xr + 2 * i + laneWidth);
        re = __builtin_shuffle(lo, hi, LaneIndexes{0, 2, 4, 6, 8, 10, 12, 14});
        im = __builtin_shuffle(lo, hi, LaneIndexes{1, 3, 5, 7, 9, 11, 13, 15});
    } else {
        loadLanes(re, xr + i);
        loadLanes(im, xi + i);
    }
}

template<Layout In>
inline void loadValue(float& re, float& im, const float* xr, const float* xi, long i)
{
    re = In == Layout::interleaved ? xr[2 * i] : xr[i];
    im = In == Layout::interleaved ? xr[2 * i + 1] : xi[i];
}

// Stores lanes at value index i (lane l at i + l·outLane when strided), multiplied by scale when interleaved.
template<Layout Out>
__attribute__((always_inline)) inline void storeValues(float* yr, float* yi, long i, long outLane, const Lanes& re,
                                                       const Lanes& im, float scale)
{
    if constexpr (Out == Layout::interleaved) {
        const Lanes r = re * scale, m = im * scale;
        storeLanes(yr + 2 * i, __builtin_shuffle(r, m, LaneIndexes{0, 8, 1, 9, 2, 10, 3, 11}));
        storeLanes(yr + 2 * i + laneWidth, __builtin_shuffle(r, m, LaneIndexes{4, 12, 5, 13, 6, 14, 7, 15}));
    } else if constexpr (Out == Layout::stridedSplit) {
        for (long l = 0; l < laneWidth; ++l) {
            yr[i + l * outLane] = re[l];
            yi[i + l * outLane] = im[l];
        }
    } else {
        storeLanes(yr + i, re);
        storeLanes(yi + i, im);
    }
}

template<Layout Out>
inline void storeValue(float* yr, float* yi, long i, float re, float im, float scale)
{
    if constexpr (Out == Layout::interleaved) {
        yr[2 * i] = re * scale;
        yr[2 * i + 1] = im * scale;
    } else {
        yr[i] = re;
        yi[i] = im;
    }
}

// One pass of radix R over `lanes` butterflies that sit side by side: value k of lane t at x[k·inStride + t],
// result j at y[j·outStride + t·outLane], turned by the rotation tw[(j−1)·twStride (+ t when each lane has its
// own rotation)]. Eight lanes at a time; a rest of fewer than eight is done again as the last eight lanes (the
// input is not the output, so doing a lane twice does no harm), or one by one when there are not eight.
template<int R, bool Inverse, Turns By, Layout In, Layout Out>
AUDIO_SIMD_CLONES void radixLanes(const float* xr, const float* xi, long inStride, float* yr, float* yi, long outStride,
                                  long outLane, const float* twr, const float* twi, long twStride, long lanes,
                                  float scale)
{
    auto eightLanes = [=](long t) __attribute__((always_inline))
    {
        Lanes ar[R], ai[R];
        for (int k = 0; k < R; ++k)
            loadValues<In>(ar[k], ai[k], xr, xi, k * inStride + t);
        butterfly<R, Inverse>(ar, ai);
        for (int j = 1; j < R && By != Turns::none; ++j) {
            Lanes c, s;
            if constexpr (By == Turns::perLane) {
                loadLanes(c, twr + (j - 1) * twStride + t);
                loadLanes(s, twi + (j - 1) * twStride + t);
            } else {
                c = Lanes{} + twr[(j - 1) * twStride];
                s = Lanes{} + twi[(j - 1) * twStride];
            }
            if constexpr (Inverse)
                s = -s;
            const Lanes r = ar[j] * c - ai[j] * s;
            ai[j] = ar[j] * s + ai[j] * c;
            ar[j] = r;
        }
        const long o = Out == Layout::stridedSplit ? t * outLane : t;
        for (int j = 0; j < R; ++j)
            storeValues<Out>(yr, yi, j * outStride + o, outLane, ar[j], ai[j], scale);
    };
    long t = 0;
    for (; t + laneWidth <= lanes; t += laneWidth)
        eightLanes(t);
    if (t < lanes && lanes >= laneWidth) {
        eightLanes(lanes - laneWidth);
        return;
    }
    for (; t < lanes; ++t) {
        float ar[R], ai[R];
        for (int k = 0; k < R; ++k)
            loadValue<In>(ar[k], ai[k], xr, xi, k * inStride + t);
        butterfly<R, Inverse>(ar, ai);
        const long o = Out == Layout::stridedSplit ? t * outLane : t;
        storeValue<Out>(yr, yi, o, ar[0], ai[0], scale);
        for (int j = 1; j < R; ++j) {
            float c = 1, s = 0;
            if constexpr (By != Turns::none) {
                const long w = (j - 1) * twStride + (By == Turns::perLane ? t : 0);
                c = twr[w];
                s = Inverse ? -twi[w] : twi[w];
            }
            storeValue<Out>(yr, yi, j * outStride + o, ar[j] * c - ai[j] * s, ar[j] * s + ai[j] * c, scale);
        }
    }
}

// Swaps the off-diagonal blocks of Block × Block lanes within each 2·Block square of eight rows.
template<int Block>
inline void swapBlocks(Lanes* rows)
{
    constexpr LaneIndexes lo = Block == 4 ? LaneIndexes{0, 1, 2, 3, 8, 9, 10, 11}
        : Block == 2                      ? LaneIndexes{0, 1, 8, 9, 4, 5, 12, 13}
                                          : LaneIndexes{0, 8, 2, 10, 4, 12, 6, 14};
    constexpr LaneIndexes hi = Block == 4 ? LaneIndexes{4, 5, 6, 7, 12, 13, 14, 15}
        : Block == 2                      ? LaneIndexes{2, 3, 10, 11, 6, 7, 14, 15}
                                          : LaneIndexes{1, 9, 3, 11, 5, 13, 7, 15};
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        if (i & Block)
            continue;
        const Lanes a = rows[i], b = rows[i + Block];
        rows[i] = __builtin_shuffle(a, b, lo);
        rows[i + Block] = __builtin_shuffle(a, b, hi);
    }
}

// Transposes eight rows of eight lanes in place.
inline void transposeLanes(Lanes* rows)
{
    swapBlocks<4>(rows);
    swapBlocks<2>(rows);
    swapBlocks<1>(rows);
}

// The hand-over pass from column-major to interleaved order for eight columns at once: column q's lane t goes
// to y[q + j·outStride + t·outLane]. Each column's butterflies run along it as in radixLanes; each 8 × 8 tile
// of results (columns × lanes) is transposed so that the stores run across the columns.
template<int R, bool Inverse>
AUDIO_SIMD_CLONES void radixLanesToInterleaved(const float* xr, const float* xi, long column, long inStride, float* yr,
                                               float* yi, long outStride, long outLane, const float* twr,
                                               const float* twi, long twStride, long lanes)
{
    long t = 0;
    for (; t + laneWidth <= lanes; t += laneWidth) {
        Lanes tileR[R][laneWidth], tileI[R][laneWidth];   // [output j][column q]: lanes along t
        for (int q = 0; q < laneWidth; ++q) {
            Lanes ar[R], ai[R];
            for (int k = 0; k < R; ++k) {
                loadLanes(ar[k], xr + q * column + k * inStride + t);
                loadLanes(ai[k], xi + q * column + k * inStride + t);
            }
            butterfly<R, Inverse>(ar, ai);
            tileR[0][q] = ar[0];
            tileI[0][q] = ai[0];
            for (int j = 1; j < R; ++j) {
                Lanes c, s;
                loadLanes(c, twr + (j - 1) * twStride + t);
                loadLanes(s, twi + (j - 1) * twStride + t);
                if constexpr (Inverse)
                    s = -s;
                tileR[j][q] = ar[j] * c - ai[j] * s;
                tileI[j][q] = ar[j] * s + ai[j] * c;
            }
        }
        for (int j = 0; j < R; ++j) {
            transposeLanes(tileR[j]);
            transposeLanes(tileI[j]);
            for (int l = 0; l < laneWidth; ++l) {
                storeLanes(yr + j * outStride + (t + l) * outLane, tileR[j][l]);
                storeLanes(yi + j * outStride + (t + l) * outLane, tileI[j][l]);
            }
        }
    }
    if (t < lanes) {
        for (long q = 0; q < laneWidth; ++q) {
            radixLanes<R, Inverse, Turns::perLane, Layout::split, Layout::stridedSplit>(
                xr + q * column + t, xi + q * column + t, inStride, yr + q + t * outLane, yi + q + t * outLane,
                outStride, outLane, twr + t, twi + t, twStride, lanes - t, 1);
        }
    }
}

// Any odd radix r the same way, one lane at a time: output j pairs inputs k and r − k, so that one cosine and
// one sine serve two products.
template<bool Inverse>
void oddRadixLanes(int r, const float* xr, const float* xi, long inStride, float* yr, float* yi, long outStride,
                   long outLane, const float* twr, const float* twi, long twStride, bool laneTwiddles, long lanes,
                   const float* rootRe, const float* rootIm, float* ar, float* ai)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    const int half = r / 2;
    for (long t = 0; t < lanes; ++t) {
        float sumR = 0, sumI = 0;
        for (int k = 0; k < r; ++k) {
            ar[k] = xr[k * inStride + t];
            ai[k] = xi[k * inStride + t];
            sumR += ar[k];
            sumI += ai[k];
        }
        const long o = t * outLane;
        yr[o] = sumR;
        yi[o] = sumI;
        for (int j = 1; j <= half; ++j) {
            float er = ar[0], ei = ai[0], ur = 0, ui = 0;
            for (int k = 1; k <= half; ++k) {
                const int root = (j * k) % r;
                const float c = rootRe[root], sn = -rootIm[root];   // cos and sin of 2π root / r
                er += c * (ar[k] + ar[r - k]);
                ei += c * (ai[k] + ai[r - k]);
                ur += sn * (ai[k] - ai[r - k]);
                ui -= sn * (ar[k] - ar[r - k]);
            }
            // b_j = e ∓ i·(sine part), b_{r−j} = e ± i·(sine part)
            float bjr = er + sign * ur, bji = ei + sign * ui;
            float bkr = er - sign * ur, bki = ei - sign * ui;
            for (auto [at, br, bi] : {std::tuple{j, bjr, bji}, std::tuple{r - j, bkr, bki}}) {
                const long w = (at - 1) * twStride + (laneTwiddles ? t : 0);
                const float c = twr[w], s = Inverse ? -twi[w] : twi[w];
                yr[at * outStride + o] = br * c - bi * s;
                yi[at * outStride + o] = br * s + bi * c;
            }
        }
    }
}

// One pass of radix R. The first pass of a transform in the caller's array reads it (x is then that array),
// the last writes it, multiplied by scale.
template<int R, bool Inverse>
void radixPass(bool columnMajor, bool writesInterleaved, int s, int m, int n, const float* xr, const float* xi,
               float* yr, float* yi, const float* twr, const float* twi, bool fromCaller, bool toCaller, float scale)
{
    if (columnMajor) {
        // Column q holds its n/s values contiguously; its butterflies run along it.
        const long column = n / s;
        long q = 0;
        if (writesInterleaved) {
            for (; q + laneWidth <= s; q += laneWidth) {
                radixLanesToInterleaved<R, Inverse>(xr + q * column, xi + q * column, column, m, yr + q, yi + q, s,
                                                    long(s) * R, twr, twi, m, m);
            }
        }
        for (; q < s; ++q) {
            const float* inR = xr + q * column;
            const float* inI = xi + q * column;
            if (writesInterleaved) {
                radixLanes<R, Inverse, Turns::perLane, Layout::split, Layout::stridedSplit>(
                    inR, inI, m, yr + q, yi + q, s, long(s) * R, twr, twi, m, m, 1);
            } else if (fromCaller) {
                radixLanes<R, Inverse, Turns::perLane, Layout::interleaved, Layout::split>(
                    xr, nullptr, m, yr, yi, long(s) * m, 1, twr, twi, m, m, 1);   // s is 1
            } else {
                radixLanes<R, Inverse, Turns::perLane, Layout::split, Layout::split>(
                    inR, inI, m, yr + q * m, yi + q * m, long(s) * m, 1, twr, twi, m, m, 1);
            }
        }
    } else if (m == 1) {
        // The last pass: its rotations are all 1.
        if (toCaller)
            radixLanes<R, Inverse, Turns::none, Layout::split, Layout::interleaved>(xr, xi, s, yr, nullptr, s, 1, twr,
                                                                                    twi, 0, s, scale);
        else
            radixLanes<R, Inverse, Turns::none, Layout::split, Layout::split>(xr, xi, s, yr, yi, s, 1, twr, twi, 0, s,
                                                                              1);
    } else {
        // The columns are interleaved; the butterflies of one group run across them with one rotation.
        for (long p = 0; p < m; ++p) {
            radixLanes<R, Inverse, Turns::perGroup, Layout::split, Layout::split>(
                xr + s * p, xi + s * p, long(s) * m, yr + long(s) * R * p, yi + long(s) * R * p, s, 1, twr + p, twi + p,
                m, s, 1);
        }
    }
}

}

MixedRadixPlan::MixedRadixPlan(int n) : m_n(n)
{
    int length = n;
    int stride = 1;
    int largest = 1;
    for (int r : passRadices(n)) {
        const int groups = length / r;
        Pass pass{r, stride, groups, groups >= stride, false, int(m_twiddleRe.size()), int(m_rootRe.size())};
        for (int j = 1; j < r; ++j) {
            for (int p = 0; p < groups; ++p) {
                double angle = -2.0 * std::numbers::pi * double(j) * double(p) / double(length);
                m_twiddleRe.push_back(float(std::cos(angle)));
                m_twiddleIm.push_back(float(std::sin(angle)));
            }
        }
        if (r > 16) {
            for (int k = 0; k < r; ++k) {
                double angle = -2.0 * std::numbers::pi * double(k) / double(r);
                m_rootRe.push_back(float(std::cos(angle)));
                m_rootIm.push_back(float(std::sin(angle)));
            }
        }
        largest = std::max(largest, r);
        if (!pass.columnMajor && !m_passes.empty() && m_passes.back().columnMajor)
            m_passes.back().writesInterleaved = true;
        m_passes.push_back(pass);
        length = groups;
        stride *= r;
    }
    m_scratchRe.resize(size_t(n));
    m_scratchIm.resize(size_t(n));
    // The ends read and write the caller's array where the first pass keeps its columns and the last is a
    // special butterfly.
    auto special = [](int r) { return r <= 16; };
    m_interleavedInPlace = m_passes.size() >= 2 && !m_passes.front().writesInterleaved
        && special(m_passes.front().radix) && special(m_passes.back().radix);
    if (m_interleavedInPlace && m_passes.size() % 2 == 1) {
        m_workRe.resize(size_t(n));
        m_workIm.resize(size_t(n));
    }
    m_oddRe.resize(size_t(largest));
    m_oddIm.resize(size_t(largest));
}

MixedRadixPlan& MixedRadixPlan::forLength(int n)
{
    // Most recently used first; a thread keeps a handful, the vocoder needs one.
    constexpr size_t kept = 8;
    thread_local std::vector<std::unique_ptr<MixedRadixPlan>> plans;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i]->length() == n) {
            if (i != 0)
                std::rotate(plans.begin(), plans.begin() + long(i), plans.begin() + long(i) + 1);
            return *plans.front();
        }
    }
    if (plans.size() == kept)
        plans.pop_back();
    plans.insert(plans.begin(), std::make_unique<MixedRadixPlan>(n));
    return *plans.front();
}

MixedRadixPlan::Split MixedRadixPlan::transform(Split data, bool inverse)
{
    return inverse ? run<true>(data) : run<false>(data);
}

template<bool Inverse>
void MixedRadixPlan::runPass(const Pass& pass, const float* xr, const float* xi, float* yr, float* yi, bool fromCaller,
                             bool toCaller, float scale)
{
    const float* twr = m_twiddleRe.data() + pass.twiddleOffset;
    const float* twi = m_twiddleIm.data() + pass.twiddleOffset;
    const int s = pass.stride, m = pass.groups;
    const bool cm = pass.columnMajor, wi = pass.writesInterleaved;
    switch (pass.radix) {
    case 2: radixPass<2, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 3: radixPass<3, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 4: radixPass<4, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 5: radixPass<5, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 7: radixPass<7, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 8: radixPass<8, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 11: radixPass<11, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 13: radixPass<13, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    case 16: radixPass<16, Inverse>(cm, wi, s, m, m_n, xr, xi, yr, yi, twr, twi, fromCaller, toCaller, scale); return;
    default: break;
    }
    const int r = pass.radix;
    const float* rootRe = m_rootRe.data() + pass.rootOffset;
    const float* rootIm = m_rootIm.data() + pass.rootOffset;
    if (cm) {
        const long column = m_n / s;
        for (long q = 0; q < s; ++q) {
            float* outR = wi ? yr + q : yr + q * m;
            float* outI = wi ? yi + q : yi + q * m;
            oddRadixLanes<Inverse>(r, xr + q * column, xi + q * column, m, outR, outI, wi ? s : long(s) * m,
                                   wi ? long(s) * r : 1, twr, twi, m, true, m, rootRe, rootIm, m_oddRe.data(),
                                   m_oddIm.data());
        }
    } else {
        for (long p = 0; p < m; ++p) {
            oddRadixLanes<Inverse>(r, xr + s * p, xi + s * p, long(s) * m, yr + long(s) * r * p, yi + long(s) * r * p,
                                   s, 1, twr + p, twi + p, m, false, s, rootRe, rootIm, m_oddRe.data(), m_oddIm.data());
        }
    }
}

template<bool Inverse>
MixedRadixPlan::Split MixedRadixPlan::run(Split x)
{
    Split y{m_scratchRe.data(), m_scratchIm.data()};
    for (const Pass& pass : m_passes) {
        runPass<Inverse>(pass, x.re, x.im, y.re, y.im, false, false, 1);
        std::swap(x, y);
    }
    return x;
}

template<bool Inverse>
void MixedRadixPlan::runInPlace(float* data, float scale)
{
    // With an even number of passes the caller's array, as split halves, serves as the second buffer: the middle
    // passes then end in the scratch buffer, from which the last pass reads.
    Split x{m_scratchRe.data(), m_scratchIm.data()}, y{m_workRe.data(), m_workIm.data()};
    if (m_passes.size() % 2 == 0)
        y = {data, data + m_n};
    runPass<Inverse>(m_passes.front(), data, nullptr, x.re, x.im, true, false, 1);
    for (size_t i = 1; i + 1 < m_passes.size(); ++i) {
        runPass<Inverse>(m_passes[i], x.re, x.im, y.re, y.im, false, false, 1);
        std::swap(x, y);
    }
    runPass<Inverse>(m_passes.back(), x.re, x.im, data, nullptr, false, true, scale);
}

void MixedRadixPlan::transformInterleaved(float* data, bool inverse, float scale)
{
    if (inverse)
        runInPlace<true>(data, scale);
    else
        runInPlace<false>(data, scale);
}

const std::vector<float>& MixedRadixPlan::halfTurnCos()
{
    if (m_halfCos.empty()) {
        for (int k = 0; k <= m_n / 2; ++k) {
            double angle = std::numbers::pi * double(k) / double(m_n);
            m_halfCos.push_back(float(std::cos(angle)));
            m_halfSin.push_back(float(-std::sin(angle)));
        }
    }
    return m_halfCos;
}

const std::vector<float>& MixedRadixPlan::halfTurnSin()
{
    halfTurnCos();
    return m_halfSin;
}
