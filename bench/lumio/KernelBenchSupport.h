#pragma once
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/Smoke.h"
#include "platform/graphics/Bitmap.h"

// What the kernel benchmarks share: the synthetic 1920x1440 picture (a small one in the smoke run) and timing a
// libvips command line against our warmed-up kernels.
namespace kernelbench {

inline const int kWidth = benchSmoke() ? 96 : 1920;
inline const int kHeight = benchSmoke() ? 72 : 1440;
inline const double kMegapixels = kWidth * double(kHeight) / 1e6;

using Clock = std::chrono::steady_clock;

// One kernel's run split into its steps (the draw up to GL's finish).
struct KernelSteps {
    double upload = 0, draw = 0, readBack = 0;
    double total() const { return upload + draw + readBack; }
};

double secondsSince(Clock::time_point start);
// Ramps in red and green, a xor pattern in blue, opaque.
Bitmap testBitmap();
// Seconds of `vips <command>` with IN and OUT replaced by the paths, warm: the same command on a 64x64 crop of
// IN (the process's start-up and the operation's set-up, next to no pixels) is taken off, as our kernels are timed
// after a warm-up (the smoke run runs the command once, start-up included). A vips that fails, or a start-up that
// takes as long as the whole, ends the benchmark with a message and a non-zero exit.
double runVips(const std::string& command, const std::filesystem::path& input, const std::filesystem::path& output);
// What runVips says in the results.
inline constexpr const char* vipsTiming =
    "vips = one process from a decoded .v file, its start-up taken off (both warm)";
}
