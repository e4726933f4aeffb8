#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/Smoke.h"
#include "platform/av/media/asset/OutputSettings.h"

class LumioBrightnessFilter;

// What the movie benchmarks share: their input movie, the colour kernel they draw through and the steps of a
// conversion timed one by one, each alone.
namespace moviebench {

// 1080p; a small picture in the smoke run.
inline const int width = benchSmoke() ? 160 : 1920;
inline const int height = benchSmoke() ? 90 : 1080;
constexpr int frameRate = 30;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
// Runs a shell command with its output dropped; true when it succeeded.
bool run(const std::string& command);
// An empty folder of the benchmark's own: the benchmarks of other checkouts may run at the same time.
std::filesystem::path freshFolder(const std::string& name);
// `seconds` of ffmpeg's test pattern at width x height and 30 frames a second, H.264, with a 440 Hz tone as stereo AAC;
// false, with a message, when ffmpeg cannot make it.
bool makeInputMovie(const std::filesystem::path& path, int seconds);
// The brightness kernel at 0.1, what `eq=brightness=0.1` computes.
std::shared_ptr<LumioBrightnessFilter> brightnessKernel();

// Decoding alone: every video frame and audio buffer of the movie; the sound, as 16-bit samples, when asked.
double timeDecode(const std::filesystem::path& movie, int& frames, std::vector<int16_t>* sound = nullptr);
// Decoding, upload and drawing: the movie read on its own through the brightness kernel.
double timeRead(const std::filesystem::path& movie);
// Encoding alone: `frames` frames of width x height spread over `seconds`, with as long a stereo sound in `audio`
// (none: PCM).
double timeEncode(const std::filesystem::path& output, int64_t frames, double seconds,
                  std::optional<av::AudioSettings> audio);

}
