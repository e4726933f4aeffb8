// Stretches a generated 60-second 44.1 kHz stereo WAV by 0.5 and 2.0 with the audio time stretcher (read, stretch
// in 1024-frame buffers, write) and times rubberband and soundstretch on the same file. Each is run three times
// and its best wall and processor (user + system) times kept; prints both and our times over theirs. A run that
// fails, ours or a peer's, ends it with an error and a non-zero exit.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/audio/WavFile.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double wall = 0;
    double cpu = 0;   // user + system
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double cpuSeconds(const rusage& usage) { return seconds(usage.ru_utime) + seconds(usage.ru_stime); }

// The best of three runs of a timed action (one in the smoke run), each field on its own; nothing if a run failed.
template<typename Action>
std::optional<Timing> bestOfThree(Action action)
{
    std::optional<Timing> best;
    for (int run = 0; run < (benchSmoke() ? 1 : 3); ++run) {
        auto timing = action();
        if (!timing)
            return std::nullopt;
        if (!best)
            best = timing;
        best->wall = std::min(best->wall, timing->wall);
        best->cpu = std::min(best->cpu, timing->cpu);
    }
    return best;
}

// A minute of music-like sound: a few partials with vibrato and a slow chord change, light noise, and the two
// channels different.
WavFile makeInput()
{
    WavFile wav;
    wav.channels = 2;
    wav.rate = 44100;
    const long frames = (benchSmoke() ? 1L : 60L) * wav.rate;
    wav.samples.resize(size_t(frames * 2));
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 300);
    const double roots[] = {220, 261.63, 196, 293.66};
    double phase[2][4] = {};
    for (long t = 0; t < frames; ++t) {
        const double seconds = double(t) / wav.rate;
        const double root = roots[long(seconds / 2) % 4];
        for (int c = 0; c < 2; ++c) {
            double v = 0;
            for (int h = 0; h < 4; ++h) {
                const double hz =
                    root * (h + 1) * (c ? 1.5 : 1.0) * (1 + 0.003 * std::sin(2 * std::numbers::pi * 5 * seconds));
                phase[c][h] += 2 * std::numbers::pi * hz / wav.rate;
                v += 6000.0 / (h + 1) * std::sin(phase[c][h]);
            }
            wav.samples[size_t(2 * t + c)] = short(std::lround(v + noise(random)));
        }
    }
    return wav;
}

// Runs a program with its arguments (no shell), its output discarded; its times, or nothing if it failed.
std::optional<Timing> timeProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    int status = 0;
    rusage usage{};
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return Timing{std::chrono::duration<double>(Clock::now() - start).count(), cpuSeconds(usage)};
}

// Reads the file, stretches it in 1024-frame buffers, writes the result; the times of all three.
std::optional<Timing> timeOurs(const std::string& input, const std::string& output, float ratio)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    auto wav = WavFile::read(input);
    if (!wav)
        return std::nullopt;
    AudioTimeStretcher stretcher;
    stretcher.initialize();
    WavFile out;
    out.channels = wav->channels;
    out.rate = wav->rate;
    const long buffer = 1024L * wav->channels;
    out.samples.reserve(size_t(float(wav->samples.size()) * ratio) + size_t(buffer));
    std::vector<short> chunk;
    for (size_t at = 0; at < wav->samples.size(); at += size_t(buffer)) {
        const long count = std::min<long>(buffer, long(wav->samples.size() - at));
        chunk.resize(size_t(AudioTimeStretcher::owed(count, ratio)));
        auto stretched =
            stretcher.process(wav->samples.data() + at, count, wav->channels, wav->rate, ratio, chunk.data());
        if (!stretched)
            return std::nullopt;
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.end());
    }
    if (!out.write(output))
        return std::nullopt;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    return Timing{wall, cpuSeconds(after) - cpuSeconds(before)};
}

// Prints one comparison; false, with an error, when either side failed.
bool report(const char* tool, float ratio, const std::optional<Timing>& ours, const std::optional<Timing>& theirs)
{
    if (!ours) {
        std::fprintf(stderr, "the audio time stretcher failed at %.1f\n", ratio);
        return false;
    }
    if (!theirs) {
        std::fprintf(stderr, "%s failed at %.1f (is it installed?)\n", tool, ratio);
        return false;
    }
    std::printf("%-26s %4.1f %8.3f %8.3f %6.2f   %8.3f %8.3f %6.2f\n", tool, ratio, ours->wall, theirs->wall,
                ours->wall / theirs->wall, ours->cpu, theirs->cpu, ours->cpu / theirs->cpu);
    return true;
}

}

int main()
{
    const BenchFolder folder("audio-stretch-bench");
    const std::string input = (folder.path() / "input.wav").string();
    const std::string output = (folder.path() / "output.wav").string();
    if (!makeInput().write(input)) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
    }

    std::printf("%-26s %4s %8s %8s %6s   %8s %8s %6s\n", "against", "x", "ours s", "theirs s", "wall", "ours s",
                "theirs s", "cpu");
    for (float ratio : {0.5f, 2.0f}) {
        const auto ours = bestOfThree([&] { return timeOurs(input, output, ratio); });
        char time[16], tempo[32];
        std::snprintf(time, sizeof time, "%g", ratio);
        std::snprintf(tempo, sizeof tempo, "-tempo=%g", (1.0 / ratio - 1.0) * 100.0);
        auto timed = [](std::vector<std::string> arguments) {
            return bestOfThree([&] { return timeProgram(arguments); });
        };
        bool passed =
            report("rubberband (default, R2)", ratio, ours, timed({"rubberband", "-q", "-t", time, input, output}));
        passed =
            report("rubberband --fine (R3)", ratio, ours, timed({"rubberband", "-q", "-3", "-t", time, input, output}))
            && passed;
        passed = report("soundstretch", ratio, ours, timed({"soundstretch", input, output, tempo})) && passed;
        if (!passed)
            return 1;
    }
    return 0;
}
