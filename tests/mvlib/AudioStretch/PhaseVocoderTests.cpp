#include "src/Classes/MVLib/MVLibSources/AudioStretch/PhaseVocoderMath.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/phasevocoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace phasevocodertests {

namespace {

bool initStreaming(phasevocoder& pv, long fftlen, float scale, pvoc_scaletype scaletype = pvoc_scale_time,
                   pvoc_overlapfac overlap = pvoc_overlapfac(4), pvoc_windowtype window = pvoc_window_hamming)
{
    return pv.init(44100, fftlen, overlap, scale, scaletype, window, pvoc_mode_streaming);
}

// Runs input through an analysis and a synthesis vocoder hop by hop and returns what the synthesis handed out.
std::vector<float> analyseAndResynthesise(const std::vector<float>& input, float scale, pvoc_frametype type,
                                          pvoc_windowtype window = pvoc_window_hamming,
                                          pvoc_overlapfac overlap = pvoc_overlapfac(4))
{
    phasevocoder analysis, synthesis;
    EXPECT_TRUE(initStreaming(analysis, 1024, scale, pvoc_scale_time, overlap, window));
    EXPECT_TRUE(initStreaming(synthesis, 1024, scale, pvoc_scale_time, overlap, window));
    const long hop = analysis.anal_overlap();
    std::vector<float> frame(1026), output, chunk(size_t(synthesis.syn_interp()));
    for (size_t at = 0; at + size_t(hop) <= input.size(); at += size_t(hop)) {
        analysis.generate_frame(input.data() + at, frame.data(), hop, type);
        long made = synthesis.process_frame(frame.data(), chunk.data(), type);
        output.insert(output.end(), chunk.begin(), chunk.begin() + made);
    }
    return output;
}

std::vector<float> sine(size_t length, double hz, double amplitude, double rate = 44100)
{
    std::vector<float> s(length);
    for (size_t t = 0; t < length; ++t)
        s[t] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(t) / rate));
    return s;
}

}

TEST(PhaseVocoder, InitAcceptsAndRefusesParameters)
{
    struct Case {
        long fftlen;
        float scale;
        pvocmode mode;
        bool ok;
        long fftUsed;
    };
    for (const auto& c :
         std::initializer_list<Case>{{1024, 1.0f, pvoc_mode_streaming, true, 1024},
                                     {1023, 1.0f, pvoc_mode_streaming, true, 1024},   // rounded up to even
                                     {32768, 1.0f, pvoc_mode_streaming, true, 32768},
                                     {32770, 1.0f, pvoc_mode_streaming, false, 0},
                                     {0, 1.0f, pvoc_mode_streaming, false, 0},
                                     {1024, 0.0f, pvoc_mode_streaming, false, 0},
                                     {1024, -1.0f, pvoc_mode_streaming, false, 0},
                                     {1024, 1.0f / 256, pvoc_mode_streaming, false, 0},   // no synthesis hop at all
                                     {1024, 1.0f, pvocmode(1), false, 0}}) {
        phasevocoder pv;
        EXPECT_EQ(pv.init(44100, c.fftlen, pvoc_overlapfac(4), c.scale, pvoc_scale_time, pvoc_window_hamming, c.mode),
                  c.ok)
            << c.fftlen << " " << c.scale;
        EXPECT_EQ(pv.fft_len(), c.fftUsed);
    }
}

TEST(PhaseVocoder, HopsFollowTheTimeScale)
{
    struct Case {
        float scale;
        pvoc_scaletype type;
        long decim, interp, synInterp;
        float tscale;
    };
    for (const auto& c : std::initializer_list<Case>{
             {0.5f, pvoc_scale_time, 128, 64, 64, 0.5f},
             {2.0f, pvoc_scale_time, 64, 128, 128, 2.0f},
             {0.3f, pvoc_scale_time, 128, 38, 38, 0.296875f},
             {1.0f / 128, pvoc_scale_time, 128, 1, 1, 1.0f / 128},
             {128.0f, pvoc_scale_time, 1, 128, 128, 128.0f},
             {0.3f, pvoc_scale_pitch, 128, 38, 128, 0.296875f},   // pitch mode hands out the analysis hop
             {0.5f, pvoc_scaletype(7), 128, 128, 128, 1.0f}}) {
        phasevocoder pv;
        ASSERT_TRUE(initStreaming(pv, 1024, c.scale, c.type));
        EXPECT_EQ(pv.winlen(), 1024);
        EXPECT_EQ(pv.anal_overlap(), c.decim) << c.scale;
        EXPECT_EQ(pv.syn_interp(), c.synInterp) << c.scale;
        EXPECT_FLOAT_EQ(pv.tscale(), c.tscale) << c.scale;
    }
}

TEST(PhaseVocoder, HammingWindowIsCentredAndNormalised)
{
    phasevocoder pv;
    ASSERT_TRUE(initStreaming(pv, 1024, 0.5f));
    const auto& w = pv.anal_window();
    ASSERT_EQ(w.size(), 1025u);
    const size_t c = 512;
    EXPECT_FLOAT_EQ(w[c - 1], w[c]);
    EXPECT_EQ(w[c + 512], 0.0f);
    EXPECT_EQ(w[0], w[c + 511]);
    // shape 0.54 + 0.46 cos(π(i + ½)/512) at the centre and 100 places right of it
    EXPECT_NEAR(w[c + 100] / w[c],
                (0.54 + 0.46 * std::cos(std::numbers::pi * 100.5 / 512))
                    / (0.54 + 0.46 * std::cos(std::numbers::pi / 1024)),
                1e-6);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 2.0, 1e-5);
}

TEST(PhaseVocoder, WindowBuilders)
{
    std::vector<float> w(9);
    vonhann(w.data(), 4, 0);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_NEAR(w[2], 0.5, 1e-7);
    EXPECT_NEAR(w[4], 0.0, 1e-7);
    hamming(w.data(), 4, 0);
    EXPECT_NEAR(w[4], 0.08, 1e-7);

    std::vector<float> k(1025);
    kaiser(k.data(), 1025, 6.8);
    EXPECT_FALSE(std::isnan(k[0]));
    EXPECT_EQ(k[0], k[1024]);
    EXPECT_NEAR(k[512], 1.0, 1e-3);   // peak at the centre, I0(β)/I0(β)
    EXPECT_LT(k[1024], 0.01);
    EXPECT_NEAR(besseli(0), 1.0, 1e-12);
    EXPECT_NEAR(besseli(5.0), 27.239871823604442, 1e-5 * 27.24);
}

// The vocoder takes frequencies from the phase steps between frames: the arc tangent must be exact on the axes,
// odd in y, never run backwards as the angle grows (a step keeps its sign), and stay within the 0.072 radian its
// rational approximation can reach. A more accurate one passes as well.
TEST(PhaseVocoder, ArcTangentIsExactOnTheAxesMonotoneAndClose)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float y, x, angle;
    };
    for (const auto& c : std::initializer_list<Case>{{0, 1, 0}, {1, 0, pi / 2}, {0, -1, pi}, {-1, 0, -pi / 2}})
        EXPECT_NEAR(arctan2(c.y, c.x), c.angle, 1e-6) << c.y << "," << c.x;
    double worst = 0;
    float previous = -pi;
    for (int i = 0; i < 3600; ++i) {
        double a = -std::numbers::pi + 2 * std::numbers::pi * (i + 0.5) / 3600;
        const float y = float(std::sin(a)), x = float(std::cos(a)), angle = arctan2(y, x);
        EXPECT_EQ(arctan2(-y, x), -angle) << a;
        EXPECT_GE(angle, previous) << a;
        previous = angle;
        worst = std::max(worst, std::fabs(std::remainder(double(angle) - a, 2 * std::numbers::pi)));
    }
    EXPECT_LT(worst, 0.072);
}

TEST(PhaseVocoder, SilentBinsSitAtTheirCentreFrequency)
{
    phasevocoder pv;
    ASSERT_TRUE(initStreaming(pv, 1024, 1.0f));
    std::vector<float> silence(128), frame(1026);
    pv.generate_frame(silence.data(), frame.data(), 128, pvoc_frame_amp_freq);
    // Bin i's centre is i times the bin spacing, 44100 / 1024 Hz (to within a hertz, as the spacing may be
    // rounded); the same step from bin to bin, so that analysis and synthesis agree on every bin.
    EXPECT_EQ(frame[1], 0.0f);
    const float spacing = frame[3];
    EXPECT_NEAR(spacing, 44100.0 / 1024, 1);
    for (int i = 0; i <= 512; ++i) {
        EXPECT_EQ(frame[2 * i], 0.0f);
        EXPECT_NEAR(frame[2 * i + 1], i * spacing, 1e-3 * i) << i;
    }
}

TEST(PhaseVocoder, SynthesisWaitsHalfAWindowThenHandsOutWholeHops)
{
    phasevocoder analysis, synthesis;
    ASSERT_TRUE(initStreaming(analysis, 1024, 0.5f));
    ASSERT_TRUE(initStreaming(synthesis, 1024, 0.5f));
    const auto input = sine(128 * 20, 440, 1000);
    std::vector<float> frame(1026), out(64);
    std::vector<long> made;
    for (int f = 0; f < 20; ++f) {
        analysis.generate_frame(input.data() + 128 * f, frame.data(), 128, pvoc_frame_amp_freq);
        made.push_back(synthesis.process_frame(frame.data(), out.data(), pvoc_frame_amp_freq));
    }
    // Nothing until the first window has been overlapped at least to its middle, then one synthesis hop per frame;
    // the delay reported is the silence handed out before the first samples.
    const long hop = synthesis.syn_interp();
    const auto silent = std::find_if(made.begin(), made.end(), [](long n) { return n != 0; }) - made.begin();
    EXPECT_TRUE(std::all_of(made.begin() + silent, made.end(), [&](long n) { return n == hop; }));
    EXPECT_GE(silent * hop, 1024 / 2);
    EXPECT_LE(silent * hop, 1024);
    EXPECT_EQ(synthesis.samples_out(), (20 - silent) * hop);
    EXPECT_EQ(synthesis.syn_delay(), silent * hop);
}

TEST(PhaseVocoder, AnalysisThenSynthesisAtEqualHopsGivesTheInputBack)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-8000, 8000);
    std::vector<float> noise(512 * 100);
    for (float& v : noise)
        v = value(random);
    // Complex frames carry the exact spectrum: with a window no longer than the frame, the overlap-add rebuilds
    // the samples themselves (a Kaiser window nearly); longer windows fold time and rebuild them approximately.
    struct Case {
        pvoc_overlapfac overlap;
        pvoc_windowtype window;
        double worst;
    };
    for (const auto& c : std::initializer_list<Case>{{pvoc_overlapfac(4), pvoc_window_hamming, 0.02},
                                                     {pvoc_overlap_n, pvoc_window_hann, 0.02},
                                                     {pvoc_overlap_half_n, pvoc_window_hamming, 0.02},
                                                     {pvoc_overlap_n, pvoc_window_kaiser, 10},
                                                     {pvoc_overlap_2n, pvoc_window_hamming, 20},
                                                     {pvoc_overlap_4n, pvoc_window_hann, 400}}) {
        const auto out = analyseAndResynthesise(noise, 1.0f, pvoc_frame_complex, c.window, c.overlap);
        ASSERT_GT(out.size(), 40000u);
        double worst = 0;
        for (size_t t = 4096; t < out.size(); ++t)
            worst = std::max(worst, double(std::fabs(out[t] - noise[t])));
        EXPECT_LT(worst, c.worst) << c.overlap << " " << c.window;
    }

    // Amplitude and frequency frames rebuild phase from the approximate arc tangent: a tone comes back with its
    // shape, within the arc tangent's error.
    const auto tone = sine(128 * 200, 1000, 10000);
    const auto out = analyseAndResynthesise(tone, 1.0f, pvoc_frame_amp_freq);
    double err = 0, energy = 0;
    for (size_t t = 2048; t < out.size(); ++t) {
        err += (out[t] - tone[t]) * (out[t] - tone[t]);
        energy += tone[t] * tone[t];
    }
    EXPECT_LT(std::sqrt(err / energy), 0.04);
}

}
