/*
 * Checks the mixed-radix FFT routines against a direct O(n²) DFT: factor order, accuracy over many
 * lengths in both directions, one dimension of a strided array, logging of bad parameters, and the
 * real-signal transform. Complex data comes as separate real and imaginary pointers. Interleaved
 * buffers pass data and data + 1 with isn ±2, and separate arrays use ±1, so the size of isn is
 * the step between elements and its sign the direction. LogCapture collects what the routines log.
 */
#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixFFT.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace mixedradixffttests {

namespace {

using Complex = std::complex<double>;

// Sign −1 is the unscaled forward transform; sign +1 is the inverse divided by n, which fft_ with
// a positive isn must match. Reducing j·k modulo n keeps the angle small so rounding does not grow
// with j·k.
std::vector<Complex> directDft(const std::vector<Complex>& x, int sign)
{
    const size_t n = x.size();
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k) {
        Complex sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, sign * 2.0 * std::numbers::pi * double((j * k) % n) / double(n));
        out[k] = sign > 0 ? sum / double(n) : sum;
    }
    return out;
}

// Seeded, so each length sees the same signal on every run.
std::vector<Complex> randomSignal(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Complex> x(n);
    for (auto& v : x)
        v = {value(random), value(random)};
    return x;
}

// ‖got − want‖ / ‖want‖ for interleaved got.
double relativeError(const std::vector<float>& got, const std::vector<Complex>& want)
{
    double err = 0, norm = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        err += std::norm(Complex(got[2 * k], got[2 * k + 1]) - want[k]);
        norm += std::norm(want[k]);
    }
    return std::sqrt(err / norm);
}

std::vector<float> interleaved(const std::vector<Complex>& x, size_t extra = 0)
{
    std::vector<float> v(2 * x.size() + extra);
    for (size_t k = 0; k < x.size(); ++k) {
        v[2 * k] = float(x[k].real());
        v[2 * k + 1] = float(x[k].imag());
    }
    return v;
}

// Collects error lines for one test.
struct LogCapture {
    // Swaps in a sink that keeps each logged line and restores the previous sink on destruction,
    // so capture lasts only as long as this object.
    LogCapture()
    {
        previous = zlog::setSink([this](zlog::Level, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { zlog::setSink(previous); }
    std::vector<std::string> lines;
    zlog::Sink previous;
};

}

// Square factors come first, placed in mirrored pairs around the middle with the rest between
// them: 512 = 4·4·2·4·4, 1536 = 4·4·2·3·4·4.
TEST(MixedRadixFFT, FactorsSquaresFirstAndMirrored)
{
    struct Case {
        int n;
        std::vector<int> factors;
    };
    for (const auto& [n, factors] : std::initializer_list<Case>{{512, {4, 4, 2, 4, 4}},
                                                                {1024, {4, 4, 4, 4, 4}},
                                                                {2048, {4, 4, 2, 2, 2, 4, 4}},
                                                                {1000, {5, 2, 2, 5, 2, 5}},
                                                                {1536, {4, 4, 2, 3, 4, 4}},
                                                                {14348907, std::vector<int>(15, 3)},   // 3^15
                                                                {1 << 30, std::vector<int>(15, 4)}}) {
        auto result = fft_factors(n);
        ASSERT_TRUE(result.ok()) << n;
        EXPECT_EQ(result.value(), factors) << n;
    }
    auto tooMany = fft_factors(43046721);   // 3^16: eight square factors, counted twice
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error().message, "error - fft parameter n has more than 15 factors : 43046721");
}

TEST(MixedRadixFFT, MatchesDirectTransformForEveryFactorMix)
{
    // Small primes, their powers and products, the vocoder's lengths, the benchmark's and primes the passes handle
    // generally.
    for (int n :
         {2,  3,   4,   5,   6,   7,   8,   9,   11,  12,  13,  15,   16,   25,   27,   30,   32,   49,   60,   64,
          97, 100, 121, 128, 169, 210, 243, 256, 360, 512, 625, 1000, 1001, 1024, 1155, 1536, 2048, 2187, 2310, 4096}) {
        const auto x = randomSignal(size_t(n), unsigned(n));
        // −2 and 2 run forward and inverse on interleaved data; the bound is relative to the
        // signal's norm, so one limit serves every length.
        for (int isn : {-2, 2}) {
            auto data = interleaved(x);
            fft_(data.data(), data.data() + 1, 1, n, 1, isn);
            EXPECT_LT(relativeError(data, directDft(x, isn > 0 ? 1 : -1)), 2e-6) << "n " << n << " isn " << isn;
        }
    }
}

TEST(MixedRadixFFT, TransformsOneDimensionOfSeparateArrays)
{
    // A 3 × 6 × 5 array in separate real and imaginary arrays (step 1); transform the middle dimension.
    const int nseg = 3, n = 6, nspn = 5;
    // Element (s, j, q) lies at s·n·nspn + j·nspn + q; the transform runs along j with stride
    // nspn, for each of the 3 × 5 lines.
    const auto x = randomSignal(size_t(nseg * n * nspn), 7);
    std::vector<float> re(x.size()), im(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        re[i] = float(x[i].real());
        im[i] = float(x[i].imag());
    }
    fft_(re.data(), im.data(), nseg, n, nspn, -1);
    for (int s = 0; s < nseg; ++s) {
        for (int q = 0; q < nspn; ++q) {
            std::vector<Complex> line(n);
            for (int j = 0; j < n; ++j)
                line[j] = x[size_t(s * n * nspn + j * nspn + q)];
            const auto want = directDft(line, -1);
            for (int k = 0; k < n; ++k) {
                size_t at = size_t(s * n * nspn + k * nspn + q);
                EXPECT_NEAR(re[at], want[k].real(), 1e-5);
                EXPECT_NEAR(im[at], want[k].imag(), 1e-5);
            }
        }
    }
}

TEST(MixedRadixFFT, BadParametersAreReportedAndChangeNothing)
{
    struct Case {
        int nseg, n, nspn, isn;
        const char* message;
    };
    // Zero parameters and too many factors are each logged once with the message shown; a length
    // of 1 and a negative length return silently. Every case must leave all 18 floats at 0.5.
    for (const auto& c : std::initializer_list<Case>{
             {1, 0, 1, -2, "error - zero in fft parameters 1 0 0 -2"},
             {1, 8, 1, 0, "error - zero in fft parameters 1 8 8 0"},
             {0, 8, 1, -2, "error - zero in fft parameters 0 8 8 -2"},
             {1, 43046721, 1, -2, "error - fft parameter n has more than 15 factors : 43046721"},
             {0, 1, 0, 0, nullptr},   // a length of 1 returns before anything is checked
             {1, -1, 1, 2, nullptr}}) {
        LogCapture log;
        std::vector<float> data(18, 0.5f);
        fft_(data.data(), data.data() + 1, c.nseg, c.n, c.nspn, c.isn);
        EXPECT_EQ(data, std::vector<float>(18, 0.5f));
        if (c.message)
            EXPECT_EQ(log.lines, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(log.lines.empty());
    }

    LogCapture log;
    std::vector<float> data(4, 0.5f);
    // A zero length for reals_ is logged the same way and also leaves the data alone.
    reals_(data.data(), data.data() + 1, 0, -2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"error - zero in reals parameters : 0 : -2 "});
    EXPECT_EQ(data, std::vector<float>(4, 0.5f));
}

TEST(MixedRadixFFT, RealTransformGivesUnscaledBinsAndComesBackExactly)
{
    // 2n real samples are treated as n complex values; fft_ then reals_ with −2 gives bins 0 to n
    // of the 2n-point DFT, and bin n needs the two extra floats in data.
    for (int n : {1, 5, 6, 512, 750}) {
        const int samples = 2 * n;
        std::vector<Complex> signal(static_cast<size_t>(samples));
        std::mt19937 random{unsigned(n)};
        std::uniform_real_distribution<double> value(-1000.0, 1000.0);
        std::vector<float> data(size_t(samples + 2));
        for (int j = 0; j < samples; ++j) {
            signal[j] = value(random);
            data[j] = float(signal[j].real());
        }
        const std::vector<float> original(data.begin(), data.begin() + samples);

        fft_(data.data(), data.data() + 1, 1, n, 1, -2);
        reals_(data.data(), data.data() + 1, n, -2);
        auto bins = directDft(signal, -1);
        // A real signal's bins above n mirror those below, so only bins 0 to n are compared.
        bins.resize(size_t(n + 1));
        EXPECT_LT(relativeError(data, bins), 2e-6) << n;

        // Running reals_ and then fft_ with +2, the reverse order, must restore the samples.
        reals_(data.data(), data.data() + 1, n, 2);
        fft_(data.data(), data.data() + 1, 1, n, 1, 2);
        for (int j = 0; j < samples; ++j)
            ASSERT_NEAR(data[j], original[j], 2e-3) << "n " << n << " sample " << j;
    }
}

}
