#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixPlan.h"

#include "src/Classes/MVLib/MVLibSources/AudioStretch/SimdClones.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

std::vector<int> passRadices(int n)
{
    std::vector<int> radices;
    while (n % 4 == 0) {
        radices.push_back(4);
        n /= 4;
    }
    if (n % 2 == 0) {
        radices.push_back(2);
        n /= 2;
    }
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

// Multiplies (re, im) by the rotation (c, s).
inline void rotate(float& re, float& im, float c, float s)
{
    float r = re * c - im * s;
    im = re * s + im * c;
    re = r;
}

// Each pass reads column values x[q + s(p + k m)] and writes y[q + s(R p + j)] rotated by w^(j p), w = e^(∓2πi/(R m)).
// Long columns are walked innermost so that the loop over q runs over contiguous values with one rotation.

template<bool Inverse>
AUDIO_SIMD_CLONES void pass2(const float* xr, const float* xi, float* yr, float* yi, int s, int m,
    const float* twr, const float* twi)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    auto butterfly = [&](int p, int q, float c, float sn) {
        int i0 = q + s * p, i1 = i0 + s * m;
        float ar = xr[i0], ai = xi[i0], br = xr[i1], bi = xi[i1];
        int o = q + s * 2 * p;
        yr[o] = ar + br;
        yi[o] = ai + bi;
        float dr = ar - br, di = ai - bi;
        rotate(dr, di, c, sn);
        yr[o + s] = dr;
        yi[o + s] = di;
    };
    if (s >= 4) {
        for (int p = 0; p < m; ++p) {
            float c = twr[p], sn = sign * twi[p];
            for (int q = 0; q < s; ++q)
                butterfly(p, q, c, sn);
        }
    } else {
        for (int q = 0; q < s; ++q)
            for (int p = 0; p < m; ++p)
                butterfly(p, q, twr[p], sign * twi[p]);
    }
}

template<bool Inverse>
AUDIO_SIMD_CLONES void pass4(const float* xr, const float* xi, float* yr, float* yi, int s, int m,
    const float* twr, const float* twi)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    auto butterfly = [&](int p, int q, float c1, float s1, float c2, float s2, float c3, float s3) {
        int i0 = q + s * p, step = s * m;
        float a0r = xr[i0], a0i = xi[i0];
        float a1r = xr[i0 + step], a1i = xi[i0 + step];
        float a2r = xr[i0 + 2 * step], a2i = xi[i0 + 2 * step];
        float a3r = xr[i0 + 3 * step], a3i = xi[i0 + 3 * step];
        float t0r = a0r + a2r, t0i = a0i + a2i;
        float t1r = a0r - a2r, t1i = a0i - a2i;
        float t2r = a1r + a3r, t2i = a1i + a3i;
        // (a1 - a3) turned by -i forward, +i inverse
        float t3r = sign * (a1i - a3i), t3i = sign * (a3r - a1r);
        int o = q + s * 4 * p;
        yr[o] = t0r + t2r;
        yi[o] = t0i + t2i;
        float b1r = t1r + t3r, b1i = t1i + t3i;
        float b2r = t0r - t2r, b2i = t0i - t2i;
        float b3r = t1r - t3r, b3i = t1i - t3i;
        rotate(b1r, b1i, c1, s1);
        rotate(b2r, b2i, c2, s2);
        rotate(b3r, b3i, c3, s3);
        yr[o + s] = b1r;
        yi[o + s] = b1i;
        yr[o + 2 * s] = b2r;
        yi[o + 2 * s] = b2i;
        yr[o + 3 * s] = b3r;
        yi[o + 3 * s] = b3i;
    };
    if (s >= 4) {
        for (int p = 0; p < m; ++p) {
            float c1 = twr[p], s1 = sign * twi[p];
            float c2 = twr[m + p], s2 = sign * twi[m + p];
            float c3 = twr[2 * m + p], s3 = sign * twi[2 * m + p];
            for (int q = 0; q < s; ++q)
                butterfly(p, q, c1, s1, c2, s2, c3, s3);
        }
    } else {
        for (int q = 0; q < s; ++q)
            for (int p = 0; p < m; ++p)
                butterfly(p, q, twr[p], sign * twi[p], twr[m + p], sign * twi[m + p], twr[2 * m + p],
                    sign * twi[2 * m + p]);
    }
}

template<bool Inverse>
AUDIO_SIMD_CLONES void pass3(const float* xr, const float* xi, float* yr, float* yi, int s, int m,
    const float* twr, const float* twi)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    const float h = sign * 0.86602540378443864676f;   // sin 120°, negated forward by the turn below
    for (int p = 0; p < m; ++p) {
        float c1 = twr[p], s1 = sign * twi[p];
        float c2 = twr[m + p], s2 = sign * twi[m + p];
        for (int q = 0; q < s; ++q) {
            int i0 = q + s * p, step = s * m;
            float a0r = xr[i0], a0i = xi[i0];
            float sr = xr[i0 + step] + xr[i0 + 2 * step], si = xi[i0 + step] + xi[i0 + 2 * step];
            float dr = xr[i0 + step] - xr[i0 + 2 * step], di = xi[i0 + step] - xi[i0 + 2 * step];
            float mr = a0r - 0.5f * sr, mi = a0i - 0.5f * si;
            // ∓i (√3/2) d
            float tr = h * di, ti = -h * dr;
            int o = q + s * 3 * p;
            yr[o] = a0r + sr;
            yi[o] = a0i + si;
            float b1r = mr + tr, b1i = mi + ti;
            float b2r = mr - tr, b2i = mi - ti;
            rotate(b1r, b1i, c1, s1);
            rotate(b2r, b2i, c2, s2);
            yr[o + s] = b1r;
            yi[o + s] = b1i;
            yr[o + 2 * s] = b2r;
            yi[o + 2 * s] = b2i;
        }
    }
}

template<bool Inverse>
AUDIO_SIMD_CLONES void pass5(const float* xr, const float* xi, float* yr, float* yi, int s, int m,
    const float* twr, const float* twi)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    const float c1 = 0.30901699437494742410f;    // cos 72°
    const float c2 = -0.80901699437494742410f;   // cos 144°
    const float s1 = sign * 0.95105651629515357212f;   // sin 72°
    const float s2 = sign * 0.58778525229247312917f;   // sin 144°
    for (int p = 0; p < m; ++p) {
        float w1c = twr[p], w1s = sign * twi[p];
        float w2c = twr[m + p], w2s = sign * twi[m + p];
        float w3c = twr[2 * m + p], w3s = sign * twi[2 * m + p];
        float w4c = twr[3 * m + p], w4s = sign * twi[3 * m + p];
        for (int q = 0; q < s; ++q) {
            int i0 = q + s * p, step = s * m;
            float a0r = xr[i0], a0i = xi[i0];
            float s14r = xr[i0 + step] + xr[i0 + 4 * step], s14i = xi[i0 + step] + xi[i0 + 4 * step];
            float d14r = xr[i0 + step] - xr[i0 + 4 * step], d14i = xi[i0 + step] - xi[i0 + 4 * step];
            float s23r = xr[i0 + 2 * step] + xr[i0 + 3 * step], s23i = xi[i0 + 2 * step] + xi[i0 + 3 * step];
            float d23r = xr[i0 + 2 * step] - xr[i0 + 3 * step], d23i = xi[i0 + 2 * step] - xi[i0 + 3 * step];
            float m1r = a0r + c1 * s14r + c2 * s23r, m1i = a0i + c1 * s14i + c2 * s23i;
            float m2r = a0r + c2 * s14r + c1 * s23r, m2i = a0i + c2 * s14i + c1 * s23i;
            // ∓i (s1 d14 + s2 d23) and ∓i (s2 d14 - s1 d23)
            float u1r = s1 * d14i + s2 * d23i, u1i = -(s1 * d14r + s2 * d23r);
            float u2r = s2 * d14i - s1 * d23i, u2i = -(s2 * d14r - s1 * d23r);
            int o = q + s * 5 * p;
            yr[o] = a0r + s14r + s23r;
            yi[o] = a0i + s14i + s23i;
            float b1r = m1r + u1r, b1i = m1i + u1i;
            float b4r = m1r - u1r, b4i = m1i - u1i;
            float b2r = m2r + u2r, b2i = m2i + u2i;
            float b3r = m2r - u2r, b3i = m2i - u2i;
            rotate(b1r, b1i, w1c, w1s);
            rotate(b2r, b2i, w2c, w2s);
            rotate(b3r, b3i, w3c, w3s);
            rotate(b4r, b4i, w4c, w4s);
            yr[o + s] = b1r;
            yi[o + s] = b1i;
            yr[o + 2 * s] = b2r;
            yi[o + 2 * s] = b2i;
            yr[o + 3 * s] = b3r;
            yi[o + 3 * s] = b3i;
            yr[o + 4 * s] = b4r;
            yi[o + 4 * s] = b4i;
        }
    }
}

// Any odd radix R: each output pairs the inputs k and R - k, so one cosine and one sine serve two products.
template<bool Inverse>
void passOdd(const float* xr, const float* xi, float* yr, float* yi, int s, int m, int r, const float* twr,
    const float* twi, const float* rootRe, const float* rootIm, float* ar, float* ai)
{
    constexpr float sign = Inverse ? -1.0f : 1.0f;
    const int half = r / 2;
    for (int p = 0; p < m; ++p) {
        for (int q = 0; q < s; ++q) {
            int i0 = q + s * p, step = s * m;
            for (int k = 0; k < r; ++k) {
                ar[k] = xr[i0 + k * step];
                ai[k] = xi[i0 + k * step];
            }
            int o = q + s * r * p;
            float sumR = ar[0], sumI = ai[0];
            for (int k = 1; k < r; ++k) {
                sumR += ar[k];
                sumI += ai[k];
            }
            yr[o] = sumR;
            yi[o] = sumI;
            for (int j = 1; j <= half; ++j) {
                float er = ar[0], ei = ai[0], ur = 0, ui = 0;
                for (int k = 1; k <= half; ++k) {
                    int root = (j * k) % r;   // e^(-2πi root/r) = rootRe + i rootIm
                    float c = rootRe[root], sn = -rootIm[root];
                    er += c * (ar[k] + ar[r - k]);
                    ei += c * (ai[k] + ai[r - k]);
                    ur += sn * (ai[k] - ai[r - k]);
                    ui -= sn * (ar[k] - ar[r - k]);
                }
                // forward: b_j = e - i·(sin part)·d, so u carries +sin·(d rotated by -i)
                float bjr = er + sign * ur, bji = ei + sign * ui;
                float bkr = er - sign * ur, bki = ei - sign * ui;
                rotate(bjr, bji, twr[(j - 1) * m + p], sign * twi[(j - 1) * m + p]);
                rotate(bkr, bki, twr[(r - j - 1) * m + p], sign * twi[(r - j - 1) * m + p]);
                yr[o + j * s] = bjr;
                yi[o + j * s] = bji;
                yr[o + (r - j) * s] = bkr;
                yi[o + (r - j) * s] = bki;
            }
        }
    }
}

}

MixedRadixPlan::MixedRadixPlan(int n)
    : m_n(n)
    , m_radices(passRadices(n))
{
    int length = n;
    int stride = 1;
    int largest = 1;
    for (int r : m_radices) {
        int groups = length / r;
        Pass pass{r, stride, groups, int(m_twiddleRe.size()), int(m_rootRe.size())};
        for (int j = 1; j < r; ++j) {
            for (int p = 0; p < groups; ++p) {
                double angle = -2.0 * std::numbers::pi * double(j) * double(p) / double(length);
                m_twiddleRe.push_back(float(std::cos(angle)));
                m_twiddleIm.push_back(float(std::sin(angle)));
            }
        }
        if (r > 5) {
            for (int k = 0; k < r; ++k) {
                double angle = -2.0 * std::numbers::pi * double(k) / double(r);
                m_rootRe.push_back(float(std::cos(angle)));
                m_rootIm.push_back(float(std::sin(angle)));
            }
        }
        largest = std::max(largest, r);
        m_passes.push_back(pass);
        length = groups;
        stride *= r;
    }
    m_scratchRe.resize(n);
    m_scratchIm.resize(n);
    m_oddRe.resize(largest);
    m_oddIm.resize(largest);
}

MixedRadixPlan& MixedRadixPlan::forLength(int n)
{
    // Most recently used first; a thread keeps a handful, the vocoder needs one or two.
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

void MixedRadixPlan::transform(float* re, float* im, bool inverse)
{
    if (inverse)
        run<true>(re, im);
    else
        run<false>(re, im);
}

template<bool Inverse>
void MixedRadixPlan::run(float* re, float* im)
{
    float* xr = re;
    float* xi = im;
    float* yr = m_scratchRe.data();
    float* yi = m_scratchIm.data();
    for (const Pass& pass : m_passes) {
        const float* twr = m_twiddleRe.data() + pass.twiddleOffset;
        const float* twi = m_twiddleIm.data() + pass.twiddleOffset;
        switch (pass.radix) {
        case 2: pass2<Inverse>(xr, xi, yr, yi, pass.stride, pass.groups, twr, twi); break;
        case 3: pass3<Inverse>(xr, xi, yr, yi, pass.stride, pass.groups, twr, twi); break;
        case 4: pass4<Inverse>(xr, xi, yr, yi, pass.stride, pass.groups, twr, twi); break;
        case 5: pass5<Inverse>(xr, xi, yr, yi, pass.stride, pass.groups, twr, twi); break;
        default:
            passOdd<Inverse>(xr, xi, yr, yi, pass.stride, pass.groups, pass.radix, twr, twi,
                m_rootRe.data() + pass.rootOffset, m_rootIm.data() + pass.rootOffset, m_oddRe.data(),
                m_oddIm.data());
            break;
        }
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (xr != re) {
        std::copy(xr, xr + m_n, re);
        std::copy(xi, xi + m_n, im);
    }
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
