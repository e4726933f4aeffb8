// Stretches a generated 60-second 44.1 kHz stereo WAV by 0.5 and 2.0 with the audio time stretcher (read, stretch
// in 1024-frame buffers, write) and times rubberband and soundstretch on the same file, once each.
// Prints seconds and our time over theirs.
#include "bench/audio/WavFile.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"

#include <fcntl.h>
#include <spawn.h>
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

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A minute of music-like sound: a few partials with vibrato and a slow chord change, light noise, and the two
// channels different.
WavFile makeInput()
{
    WavFile wav;
    wav.channels = 2;
    wav.rate = 44100;
    const long frames = 60L * wav.rate;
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
                const double hz = root * (h + 1) * (c ? 1.5 : 1.0) * (1 + 0.003 * std::sin(2 * std::numbers::pi * 5 * seconds));
                phase[c][h] += 2 * std::numbers::pi * hz / wav.rate;
                v += 6000.0 / (h + 1) * std::sin(phase[c][h]);
            }
            wav.samples[size_t(2 * t + c)] = short(std::lround(v + noise(random)));
        }
    }
    return wav;
}

// Runs a program with its arguments (no shell), its output discarded; the wall time, or nothing if it failed.
std::optional<double> timeProgram(std::vector<std::string> arguments)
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
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return secondsSince(start);
}

// Reads the file, stretches it in 1024-frame buffers, writes the result; the wall time of all three.
std::optional<double> timeOurs(const std::string& input, const std::string& output, float ratio)
{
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
        chunk.resize(size_t(float(count) * ratio));
        if (!stretcher.process(wav->samples.data() + at, count, wav->channels, wav->rate, ratio, chunk.data()))
            return std::nullopt;
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.end());
    }
    if (!out.write(output))
        return std::nullopt;
    return secondsSince(start);
}

void report(const char* tool, float ratio, std::optional<double> ours, std::optional<double> theirs)
{
    if (!theirs || !ours) {
        std::printf("%-28s %4.1f   %s\n", tool, ratio, "failed");
        return;
    }
    std::printf("%-28s %4.1f %9.3f s %9.3f s %8.2f\n", tool, ratio, *ours, *theirs, *ours / *theirs);
}

}

int main()
{
    char pattern[] = "/tmp/audio_stretch_bench.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string input = std::string(dir) + "/input.wav";
    const std::string output = std::string(dir) + "/output.wav";
    if (!makeInput().write(input)) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
    }

    std::printf("%-28s %4s %11s %11s %8s\n", "against", "x", "ours", "theirs", "ratio");
    for (float ratio : {0.5f, 2.0f}) {
        const auto ours = timeOurs(input, output, ratio);
        char time[16], tempo[32];
        std::snprintf(time, sizeof time, "%g", ratio);
        std::snprintf(tempo, sizeof tempo, "-tempo=%g", (1.0 / ratio - 1.0) * 100.0);
        report("rubberband (default, R2)", ratio, ours, timeProgram({"rubberband", "-q", "-t", time, input, output}));
        report("rubberband --fine (R3)", ratio, ours,
            timeProgram({"rubberband", "-q", "-3", "-t", time, input, output}));
        report("soundstretch", ratio, ours, timeProgram({"soundstretch", input, output, tempo}));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
