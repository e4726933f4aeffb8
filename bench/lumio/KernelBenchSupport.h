#pragma once
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/graphics/Bitmap.h"

// What the kernel benchmarks share: the synthetic 1920x1440 picture and timing a libvips command line.
namespace kernelbench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1440;
constexpr double kMegapixels = kWidth * double(kHeight) / 1e6;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
// Ramps in red and green, a xor pattern in blue, opaque.
Bitmap testBitmap();
// Seconds of `vips <arguments>` with IN and OUT replaced by the paths; -1 when it fails.
double runVips(const std::string& arguments, const std::filesystem::path& input, const std::filesystem::path& output);

}
