// The mixed-radix FFT against FFTW, single precision, for the vocoder's transforms and a few mixed lengths.
// Prints nanoseconds per transform and our time over FFTW's.
#include "bench/Smoke.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Best of several timed runs of about 50 ms each, in nanoseconds per call.
double nanosecondsPerCall(const std::function<void()>& call)
{
    using Clock = std::chrono::steady_clock;
    const bool smoke = benchSmoke();
    long calls = 1;
    for (;;) {
        auto start = Clock::now();
        for (long i = 0; i < calls; ++i)
            call();
        if (smoke || Clock::now() - start > std::chrono::milliseconds(50))
            break;
        calls *= 2;
    }
    double best = 1e300;
    for (int run = 0; run < (smoke ? 1 : 7); ++run) {
        auto start = Clock::now();
        for (long i = 0; i < calls; ++i)
            call();
        std::chrono::duration<double, std::nano> spent = Clock::now() - start;
        best = std::min(best, spent.count() / double(calls));
    }
    return best;
}

std::vector<float> randomValues(size_t count)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> v(count);
    for (float& x : v)
        x = value(random);
    return v;
}

void report(const char* label, double ours, double fftw)
{
    std::printf("%-34s %10.0f ns %10.0f ns %8.2f\n", label, ours, fftw, ours / fftw);
}

// Forward transform of n complex values, each call starting from the same data.
void complexForward(int n)
{
    const auto input = randomValues(size_t(2 * n));
    std::vector<float> ours(input.size());
    auto* data = fftwf_alloc_complex(size_t(n));
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    double mine = nanosecondsPerCall([&] {
        std::memcpy(ours.data(), input.data(), input.size() * sizeof(float));
        fft_(ours.data(), ours.data() + 1, 1, n, 1, -2);
    });
    double theirs = nanosecondsPerCall([&] {
        std::memcpy(data, input.data(), input.size() * sizeof(float));
        fftwf_execute(plan);
    });
    char label[64];
    std::snprintf(label, sizeof label, "complex %d forward", n);
    report(label, mine, theirs);
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

// The vocoder's frame: 1024 real samples forward to 513 bins, and the bins back.
void realFrame(int samples)
{
    const int n = samples / 2;
    const auto input = randomValues(size_t(samples));
    std::vector<float> ours(size_t(samples + 2));
    float* real = fftwf_alloc_real(size_t(samples));
    auto* bins = fftwf_alloc_complex(size_t(n + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(samples, real, bins, FFTW_MEASURE);
    fftwf_plan backward = fftwf_plan_dft_c2r_1d(samples, bins, real, FFTW_MEASURE);
    double mine = nanosecondsPerCall([&] {
        std::memcpy(ours.data(), input.data(), size_t(samples) * sizeof(float));
        fft_(ours.data(), ours.data() + 1, 1, n, 1, -2);
        reals_(ours.data(), ours.data() + 1, n, -2);
    });
    double theirs = nanosecondsPerCall([&] {
        std::memcpy(real, input.data(), size_t(samples) * sizeof(float));
        fftwf_execute(forward);
    });
    char label[64];
    std::snprintf(label, sizeof label, "real %d forward (fft_ + reals_)", samples);
    report(label, mine, theirs);

    const auto spectrum = randomValues(size_t(samples + 2));
    mine = nanosecondsPerCall([&] {
        std::memcpy(ours.data(), spectrum.data(), spectrum.size() * sizeof(float));
        reals_(ours.data(), ours.data() + 1, n, 2);
        fft_(ours.data(), ours.data() + 1, 1, n, 1, 2);
    });
    theirs = nanosecondsPerCall([&] {
        std::memcpy(bins, spectrum.data(), spectrum.size() * sizeof(float));   // c2r destroys its input
        fftwf_execute(backward);
    });
    std::snprintf(label, sizeof label, "real %d backward (reals_ + fft_)", samples);
    report(label, mine, theirs);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(real);
    fftwf_free(bins);
}

}

int main()
{
    std::printf("%-34s %13s %13s %8s\n", "transform", "mxfft", "FFTW", "ratio");
    realFrame(1024);
    for (int n : {512, 1024, 1000, 1536, 2048, 4096, 1155})
        complexForward(n);
    return 0;
}
