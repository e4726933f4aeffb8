#include "src/Classes/MVLib/MVLibSources/AudioStretch/phasevocoder.h"

#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixFFT.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/PhaseVocoderMath.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

constexpr float twoPi = 2 * std::numbers::pi_v<float>;   // one turn
constexpr float minAmplitude = 1e-10f;
constexpr long maxHalfFft = 16385;

long residue(long value, long modulus)
{
    long r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// Nearest whole number, by the float rounding of an added 1.5 × 2^23; vectorises where rintf would not.
inline float nearestWhole(float x)
{
    constexpr float magic = 12582912.0f;
    return (x + magic) - magic;
}

// sin and cos of x in [-2π, 2π] to single precision, branch free so that a loop over bins vectorises.
inline void sinCos(float x, float& s, float& c)
{
    constexpr float quarterTurnsPerRadian = 2 * std::numbers::inv_pi_v<float>;
    // π/2 in two parts, the float nearest it and what that float misses, so that taking off whole quarter turns
    // keeps the remainder's precision.
    constexpr float halfPiHigh = std::numbers::pi_v<float> / 2;
    constexpr float halfPiLow = float(std::numbers::pi / 2 - double(halfPiHigh));
    const float k = nearestWhole(x * quarterTurnsPerRadian);   // whole quarter turns
    float r = x - k * halfPiHigh;
    r -= k * halfPiLow;
    const float r2 = r * r;
    const float sp = r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
    const float cp = 1.0f - 0.5f * r2
        + r2 * r2 * (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));
    const int q = int(k) & 3;
    const float sBase = (q & 1) ? cp : sp;
    const float cBase = (q & 1) ? sp : cp;
    s = (q & 2) ? -sBase : sBase;
    c = ((q + 1) & 2) ? -cBase : cBase;
}

// Adds window[0 … count) × from[·] into to[·], both circular, starting at fromAt and toAt. With Assign the
// values replace what is in to[·] instead (each place of to[·] written at most once).
template<bool Assign>
AUDIO_SIMD_CLONES void foldCircular(const float* from, long fromLen, long fromAt, float* to, long toLen, long toAt,
                                    const float* window, long count)
{
    long done = 0;
    while (done < count) {
        const long run = std::min({count - done, fromLen - fromAt, toLen - toAt});
        for (long t = 0; t < run; ++t)
            to[toAt + t] = (Assign ? 0.0f : to[toAt + t]) + from[fromAt + t] * window[done + t];
        done += run;
        fromAt = (fromAt + run) % fromLen;
        toAt = (toAt + run) % toLen;
    }
}

// A phase brought into [−π, π] by one turn either way, enough for the difference of two phases in (−π, π].
inline float wrappedPhase(float phase)
{
    constexpr float halfTurn = std::numbers::pi_v<float>;
    return phase > halfTurn ? phase - twoPi : (phase < -halfTurn ? phase + twoPi : phase);
}

// Analysis of complex bins into amplitude and frequency (Hz). Each frame is folded to the stream's own time
// (sample t at t mod N), so a partial at a bin's centre keeps its phase from one hop to the next: the bin's
// expected advance is a whole number of turns, and the measured advance, wrapped, is the deviation of the
// partial from the bin's centre, which rOver2Pi turns into Hz.
AUDIO_SIMD_CLONES void binsToAmpFreq(float* frame, float* oldPhase, int bins, int binHz, float rOver2Pi)
{
    for (int i = 0; i < bins; ++i) {
        const float re = frame[2 * i], im = frame[2 * i + 1];
        const float amp = std::sqrt(re * re + im * im);
        const bool audible = amp >= minAmplitude;
        const float phase = arctan2(im, re);
        const float measuredAdvance = audible ? phase - oldPhase[i] : 0.0f;
        oldPhase[i] = audible ? phase : oldPhase[i];
        const float deviation = wrappedPhase(measuredAdvance);
        const float binCentreHz = float(i * binHz);
        frame[2 * i] = amp;
        frame[2 * i + 1] = binCentreHz + rOver2Pi * deviation;
    }
}

// Synthesis of amplitude and frequency bins into complex values: each bin's phase advances by its deviation
// from the bin's centre, accumulated in Hz (twoPiOverR turns it into radians). The accumulated phase is kept
// within one turn (turn = R / I in its units) so that long streams lose no precision.
AUDIO_SIMD_CLONES void ampFreqToBins(float* frame, float* oldPhase, int bins, int binHz, float twoPiOverR, float turn)
{
    const float perTurn = 1.0f / turn;
    for (int i = 0; i < bins; ++i) {
        const float deviationHz = frame[2 * i + 1] - float(i * binHz);
        float accumulated = oldPhase[i] + deviationHz;
        accumulated -= turn * nearestWhole(accumulated * perTurn);
        oldPhase[i] = accumulated;
        float s, c;
        sinCos(accumulated * twoPiOverR, s, c);
        const float amp = frame[2 * i];
        frame[2 * i] = amp * c;
        frame[2 * i + 1] = amp * s;
    }
}

}

bool phasevocoder::init(long srate, long fftlen, pvoc_overlapfac overlap, float scale, pvoc_scaletype scaletype,
                        pvoc_windowtype wintype, pvocmode mode)
{
    try {
        if (setUp(srate, fftlen, overlap, scale, scaletype, wintype, mode))
            return true;
    } catch (const std::bad_alloc&) {
    }
    *this = phasevocoder();
    return false;
}

void phasevocoder::buildWindowShape(float* centre, int half, int even, int len) const
{
    if (m_use_kaiser)
        kaiser(centre - half, len, m_kaiser_beta);
    else if (m_use_hann)
        vonhann(centre, half, even);
    else
        hamming(centre, half, even);
    for (int i = 1; i <= half; ++i)
        centre[-i] = centre[i - even];
}

bool phasevocoder::setUp(long srate, long fftlen, pvoc_overlapfac overlap, float scale, pvoc_scaletype scaletype,
                         pvoc_windowtype wintype, pvocmode mode)
{
    long N = fftlen;
    m_win_code = (overlap == 0 || overlap == 1 || overlap == 3) ? int(overlap) : 2;
    m_use_hann = wintype == pvoc_window_hann;
    m_use_kaiser = wintype == pvoc_window_kaiser;

    if (!(scale > 0.0f))
        return false;
    if (scaletype == pvoc_scale_time) {
        m_tscale = scale;
        m_pitch = 1.0f;
    } else if (scaletype == pvoc_scale_pitch) {
        m_pitch = m_tscale = scale;
    } else {
        m_pitch = m_tscale = 1.0f;
    }
    if (N < 1 || mode != pvoc_mode_streaming)
        return false;
    m_mode = mode;
    m_srate = srate;
    m_srate_f = float(srate);
    N += N % 2;
    if (N / 2 >= maxHalfFft)
        return false;
    m_fft_len = int(N);
    m_bin_hz = int(m_srate_f / float(N));

    long M = N;
    switch (m_win_code) {
    case 0: M = 4 * N; break;
    case 1: M = 2 * N; break;
    case 3: M = N / 2 ? N / 2 : N; break;
    default: break;
    }
    m_anal_win_len = m_syn_win_len = int(M);
    m_anal_even = m_syn_even = int(1 - M % 2);
    const long L = M;
    const int Meven = m_anal_even, Leven = m_syn_even;

    m_anal_hop = int(double(M) / (8.0 * std::max(double(m_tscale), 1.0)));
    if (m_anal_hop == 0)
        m_anal_hop = 1;
    m_syn_hop = int(m_tscale * float(m_anal_hop));
    if (m_syn_hop == 0)
        return false;   // a scale this small would never hand out a sample
    m_tscale = float(m_syn_hop) / float(m_anal_hop);

    if (m_pitch != 1.0f)
        m_pitch = m_tscale;
    m_syn_fft_len = int(float(N) / m_pitch);
    m_syn_fft_len += m_syn_fft_len % 2;
    m_pitch = float(N) / float(m_syn_fft_len);
    m_inv_pitch = 1.0f / m_pitch;
    m_out_hop = int(float(m_syn_hop) / m_pitch);

    // Analysis window.
    m_anal_window.assign(M + Meven, 0.0f);
    float* aw = m_anal_window.data() + M / 2;
    buildWindowShape(aw, int(M / 2), Meven, int(M + Meven));
    auto sincWindow = [](float* w, long half, int even, long period) {
        if (even)
            w[0] *=
                float(double(period) * std::sin(std::numbers::pi / (2.0 * double(period))) / (std::numbers::pi / 2.0));
        for (long i = 1; i <= half; ++i) {
            double x = double(i) + 0.5 * even;
            w[i] *= float(double(period) * std::sin(std::numbers::pi * x / double(period)) / (std::numbers::pi * x));
        }
        for (long i = 1; i <= half; ++i)
            w[-i] = w[i - even];
    };
    if (N < M)
        sincWindow(aw, M / 2, Meven, N);
    double sum = 0;
    for (long i = -M / 2; i <= M / 2; ++i)
        sum += aw[i];
    const double analysisFactor = 2.0 / sum;
    for (float& v : m_anal_window)
        v = float(v * analysisFactor);

    // Synthesis window.
    m_syn_window.assign(L + Leven, 0.0f);
    float* sw = m_syn_window.data() + L / 2;
    buildWindowShape(sw, int(L / 2), Leven, int(L + Leven));
    if (N < M) {
        sincWindow(sw, L / 2, Leven, m_out_hop);
        for (float& v : m_syn_window)
            v = float(v / analysisFactor);
    } else {
        for (float& v : m_syn_window)
            v = float(v * analysisFactor);
        double squares = 0;
        for (long i = -L / 2; i <= L / 2; i += m_syn_hop)
            squares += double(sw[i]) * sw[i];
        for (float& v : m_syn_window)
            v = float(v / squares);
    }

    m_input_buf.assign(4 * M, 0.0f);
    m_output_buf.assign(4 * L, 0.0f);
    m_anal_frame.assign(N + 2, 0.0f);
    m_old_in_phase.assign(N / 2 + 1, 0.0f);
    m_syn_frame.assign(m_syn_fft_len + 2, 0.0f);
    m_old_out_phase.assign(m_syn_fft_len / 2 + 1, 0.0f);
    m_next_in = m_next_out = 0;
    m_samples_out = 0;

    m_r_over_2pi = (m_srate_f / float(m_anal_hop)) / twoPi;
    m_two_pi_over_r = twoPi / (m_srate_f / float(m_syn_hop));
    m_out_turn = m_srate_f / float(m_syn_hop);

    m_clock = PhaseVocoderClock({m_anal_hop, m_syn_hop, m_out_hop, M / 2, L / 2, m_tscale, m_pitch});
    return true;
}

long phasevocoder::generate_frame(const float* in, float* frame, long nsamps, pvoc_frametype type)
{
    const long N = m_fft_len, M = m_anal_win_len, D = m_anal_hop;
    const long inLen = long(m_input_buf.size());
    m_clock.take_input(nsamps);

    for (long done = 0; done < nsamps;) {
        const long run = std::min(nsamps - done, inLen - m_next_in);
        std::copy(in + done, in + done + run, m_input_buf.begin() + m_next_in);
        done += run;
        m_next_in = (m_next_in + run) % inLen;
    }
    if (m_clock.in_time() > 0) {
        for (long i = m_clock.in_needed(); i < D; ++i) {
            m_input_buf[m_next_in] = 0.0f;
            m_next_in = (m_next_in + 1) % inLen;
        }
    }

    // Fold the windowed input so that the frame's time origin is its centre. A window at least as long as the
    // frame writes every place of it on its first lap and adds the overhang; a shorter one adds onto zeros.
    const long first = m_clock.in_time() - M / 2;
    const long window = long(m_anal_window.size());
    const long inAt = residue(first, inLen), frameAt = residue(first, N);
    float* frameValues = m_anal_frame.data();
    if (window >= N) {
        std::fill(m_anal_frame.begin() + N, m_anal_frame.end(), 0.0f);
        foldCircular<true>(m_input_buf.data(), inLen, inAt, frameValues, N, frameAt, m_anal_window.data(), N);
        foldCircular<false>(m_input_buf.data(), inLen, (inAt + N) % inLen, frameValues, N, frameAt,
                            m_anal_window.data() + N, window - N);
    } else {
        std::fill(m_anal_frame.begin(), m_anal_frame.end(), 0.0f);
        foldCircular<false>(m_input_buf.data(), inLen, inAt, frameValues, N, frameAt, m_anal_window.data(), window);
    }

    float* f = m_anal_frame.data();
    fft_(f, f + 1, 1, int(N / 2), 1, -2);
    reals_(f, f + 1, int(N / 2), -2);

    const int bins = int(N / 2 + 1);
    if (type == pvoc_frame_amp_freq) {
        binsToAmpFreq(f, m_old_in_phase.data(), bins, m_bin_hz, m_r_over_2pi);
    } else if (type == pvoc_frame_amp_phase) {
        for (int i = 0; i < bins; ++i) {
            const float re = f[2 * i], im = f[2 * i + 1];
            const float amp = std::sqrt(re * re + im * im);
            f[2 * i] = amp;
            f[2 * i + 1] = amp < minAmplitude ? 0.0f : arctan2(im, re);
        }
    }
    std::copy(m_anal_frame.begin(), m_anal_frame.end(), frame);

    advanceClock();
    return D;
}

long phasevocoder::process_frame(const float* frame, float* out, pvoc_frametype type)
{
    const long N = m_fft_len, NO = m_syn_fft_len, L = m_syn_win_len;
    if (N < NO) {
        std::copy(frame, frame + N + 2, m_syn_frame.begin());
        std::fill(m_syn_frame.begin() + N + 2, m_syn_frame.end(), 0.0f);
    } else {
        std::copy(frame, frame + NO + 2, m_syn_frame.begin());
    }

    float* f = m_syn_frame.data();
    const int bins = int(NO / 2 + 1);
    if (type == pvoc_frame_amp_freq) {
        ampFreqToBins(f, m_old_out_phase.data(), bins, m_bin_hz, m_two_pi_over_r, m_out_turn);
    } else if (type == pvoc_frame_amp_phase) {
        for (int i = 0; i < bins; ++i) {
            const float amp = f[2 * i], phase = f[2 * i + 1];
            f[2 * i] = amp * std::cos(phase);
            f[2 * i + 1] = amp * std::sin(phase);
        }
    }
    if (m_pitch != 1.0f) {
        for (float& v : m_syn_frame)
            v *= m_inv_pitch;
    }
    reals_(f, f + 1, int(NO / 2), 2);
    fft_(f, f + 1, 1, int(NO / 2), 1, 2);

    const long outLen = long(m_output_buf.size());
    const long first = m_clock.out_time() - L / 2;
    foldCircular<false>(m_syn_frame.data(), NO, residue(first, NO), m_output_buf.data(), outLen, residue(first, outLen),
                        m_syn_window.data(), long(m_syn_window.size()));

    const long pending = m_clock.out_pending();
    for (long done = 0; done < pending;) {
        const long run = std::min(pending - done, outLen - m_next_out);
        auto from = m_output_buf.begin() + m_next_out;
        std::copy(from, from + run, out + done);
        std::fill(from, from + run, 0.0f);
        done += run;
        m_next_out = (m_next_out + run) % outLen;
    }
    m_samples_out += pending;

    m_clock.locate_end();
    advanceClock();
    return pending;
}

void phasevocoder::advanceClock()
{
    if (!m_clock.advance())
        return;
    // Nothing complete yet: what lies beyond the next frame's reach came from before the start.
    const long from = std::max(m_clock.out_time() + m_syn_win_len / 2, 1L);
    if (from < long(m_output_buf.size()))
        std::fill(m_output_buf.begin() + from, m_output_buf.end(), 0.0f);
}
