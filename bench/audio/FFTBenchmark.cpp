// The mixed-radix FFT against FFTW, single precision, for the vocoder's transforms and a few mixed lengths.
// Prints processor nanoseconds per transform, our time over FFTW's and the aim beside it, with the machine's load.
// Ours and FFTW's runs alternate, so that both see the same load; the best run of each counts. Each transform's
// result is checked against FFTW's: a peer that cannot plan or disagrees with us ends the run with a non-zero exit.
// Arguments, when given, are the complex lengths to time instead of the usual ones (for profiling one length).
#include "bench/MachineLoad.h"
#include "bench/ProcessorTime.h"
#include "bench/Smoke.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/MixedRadixFFT.h"

#include <sys/resource.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// Our complex transforms are to take at most this many times FFTW's time; the real frame is to stay where it was.
constexpr double complexAim = 1.30;
constexpr double realAim = 1.23;

[[noreturn]] void peerFailed(const std::string& what)
{
    std::fprintf(stderr, "audio_fft_bench: FFTW failed: %s\n", what.c_str());
    std::exit(1);
}

// Calls per timed run, so that one run takes about 20 ms of processor time.
long callsPerRun(const std::function<void()>& call)
{
    long calls = 1;
    while (!benchSmoke()) {
        const double start = processorSeconds(RUSAGE_SELF);
        for (long i = 0; i < calls; ++i)
            call();
        if (processorSeconds(RUSAGE_SELF) - start > 0.02)
            break;
        calls *= 2;
    }
    return calls;
}

// Best processor nanoseconds per call of each, over alternating runs.
std::pair<double, double> bestOfAlternating(const std::function<void()>& ours, const std::function<void()>& theirs)
{
    const long oursCalls = callsPerRun(ours), theirCalls = callsPerRun(theirs);
    double bestOurs = 1e300, bestTheirs = 1e300;
    auto time = [](const std::function<void()>& call, long calls) {
        const double start = processorSeconds(RUSAGE_SELF);
        for (long i = 0; i < calls; ++i)
            call();
        return (processorSeconds(RUSAGE_SELF) - start) * 1e9 / double(calls);
    };
    for (int run = 0; run < (benchSmoke() ? 1 : 15); ++run) {
        bestOurs = std::min(bestOurs, time(ours, oursCalls));
        bestTheirs = std::min(bestTheirs, time(theirs, theirCalls));
    }
    return {bestOurs, bestTheirs};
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

// Our result against FFTW's, relative to its size; single precision leaves about 1e-7 per pass.
void checkAgreement(const char* label, const float* ours, const float* theirs, size_t count)
{
    double err = 0, norm = 0;
    for (size_t i = 0; i < count; ++i) {
        err += double(ours[i] - theirs[i]) * double(ours[i] - theirs[i]);
        norm += double(theirs[i]) * double(theirs[i]);
    }
    if (!(std::sqrt(err / norm) < 1e-5))
        peerFailed(std::string(label) + ": its result and ours differ");
}

// Returns whether the aim was met.
bool report(const char* label, std::pair<double, double> times, double aim)
{
    const double ratio = times.first / times.second;
    const bool met = ratio <= aim;
    std::printf("%-34s %10.0f ns %10.0f ns %8.2f   aim <= %.2f %s\n", label, times.first, times.second, ratio, aim,
                met ? "met" : "MISSED");
    return met;
}

// Forward transform of n complex values, each call starting from the same data.
bool complexForward(int n)
{
    const auto input = randomValues(size_t(2 * n));
    std::vector<float> ours(input.size());
    auto* data = fftwf_alloc_complex(size_t(n));
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    char label[64];
    std::snprintf(label, sizeof label, "complex %d forward", n);
    if (!data || !plan)
        peerFailed(std::string(label) + ": no plan");
    const auto times = bestOfAlternating(
        [&] {
            std::memcpy(ours.data(), input.data(), input.size() * sizeof(float));
            fft_(ours.data(), ours.data() + 1, 1, n, 1, -2);
        },
        [&] {
            std::memcpy(data, input.data(), input.size() * sizeof(float));
            fftwf_execute(plan);
        });
    checkAgreement(label, ours.data(), reinterpret_cast<const float*>(data), input.size());
    fftwf_destroy_plan(plan);
    fftwf_free(data);
    return report(label, times, complexAim);
}

// The vocoder's frame: 1024 real samples forward to 513 bins, and the bins back.
bool realFrame(int samples)
{
    const int n = samples / 2;
    const auto input = randomValues(size_t(samples));
    std::vector<float> ours(size_t(samples + 2));
    float* real = fftwf_alloc_real(size_t(samples));
    auto* bins = fftwf_alloc_complex(size_t(n + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(samples, real, bins, FFTW_MEASURE);
    fftwf_plan backward = fftwf_plan_dft_c2r_1d(samples, bins, real, FFTW_MEASURE);
    if (!real || !bins || !forward || !backward)
        peerFailed("real " + std::to_string(samples) + ": no plan");
    char label[64];
    std::snprintf(label, sizeof label, "real %d forward (fft_ + reals_)", samples);
    auto times = bestOfAlternating(
        [&] {
            std::memcpy(ours.data(), input.data(), size_t(samples) * sizeof(float));
            fft_(ours.data(), ours.data() + 1, 1, n, 1, -2);
            reals_(ours.data(), ours.data() + 1, n, -2);
        },
        [&] {
            std::memcpy(real, input.data(), size_t(samples) * sizeof(float));
            fftwf_execute(forward);
        });
    checkAgreement(label, ours.data(), reinterpret_cast<const float*>(bins), size_t(samples + 2));
    bool met = report(label, times, realAim);

    // Bins of a real signal: the first and last are real.
    auto spectrum = randomValues(size_t(samples + 2));
    spectrum[1] = spectrum[size_t(samples) + 1] = 0;
    std::snprintf(label, sizeof label, "real %d backward (reals_ + fft_)", samples);
    times = bestOfAlternating(
        [&] {
            std::memcpy(ours.data(), spectrum.data(), spectrum.size() * sizeof(float));
            reals_(ours.data(), ours.data() + 1, n, 2);
            fft_(ours.data(), ours.data() + 1, 1, n, 1, 2);
        },
        [&] {
            std::memcpy(bins, spectrum.data(), spectrum.size() * sizeof(float));   // c2r destroys its input
            fftwf_execute(backward);
        });
    for (float& v : std::span(real, size_t(samples)))
        v /= float(samples);   // FFTW's backward transform is unscaled
    checkAgreement(label, ours.data(), real, size_t(samples));
    met = report(label, times, realAim) && met;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(real);
    fftwf_free(bins);
    return met;
}

}

int main(int argc, char** argv)
{
    std::vector<int> lengths;
    for (int i = 1; i < argc; ++i)
        lengths.push_back(std::atoi(argv[i]));
    std::printf("load %.2f\n", machineLoad());
    std::printf("%-34s %13s %13s %8s   (processor time per transform)\n", "transform", "mxfft", "FFTW", "ratio");
    bool met = true;
    if (lengths.empty()) {
        met = realFrame(1024);
        lengths = {512, 1024, 2048, 4096, 1155, 1000, 1536};
    }
    for (int n : lengths)
        met = complexForward(n) && met;
    std::printf("load %.2f; %s\n", machineLoad(), met ? "every aim met" : "an aim MISSED");
    return 0;
}
