/*
 * Helpers shared by the kernel benchmarks: a steady-clock elapsed-seconds helper, a synthetic RGBA
 * test picture, and a timer for vips command lines run through the shell. runVips puts the quoted
 * paths in place of the IN and OUT markers. On a full run it subtracts the time of the same
 * command on a 64x64 crop, leaving mostly the pixel work. A failing command, or a start-up no
 * quicker than the whole run, exits with status 1.
 */
#include "bench/lumio/KernelBenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kernelbench {

namespace {

double timeCommand(const std::string& command)
{
    Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s failed (is libvips-tools installed?)\n", command.c_str());
        std::exit(1);
    }
    return secondsSince(start);
}

std::string withPaths(std::string command, const std::filesystem::path& input, const std::filesystem::path& output)
{
    // Only the first IN and then the first OUT are replaced, each path wrapped in single quotes
    // for the shell.
    command.replace(command.find("IN"), 2, "'" + input.string() + "'");
    command.replace(command.find("OUT"), 3, "'" + output.string() + "'");
    return command;
}

}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Bitmap testBitmap()
{
    Bitmap bitmap(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* p = bitmap.row(y);
        for (int x = 0; x < kWidth; ++x, p += 4) {
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            p[2] = uint8_t((x ^ y) & 0xff);
            p[3] = 255;
        }
    }
    return bitmap;
}

double runVips(const std::string& command, const std::filesystem::path& input, const std::filesystem::path& output)
{
    // The smoke run's figures mean nothing: one run shows the command still works, and each further vips
    // process costs a start-up that dwarfs the tiny picture.
    if (benchSmoke())
        return std::max(timeCommand("vips " + withPaths(command, input, output)), 1e-6);
    // For example, /tmp/x/picture.v gets /tmp/x/crop-picture.v. The crop is made once and reused
    // by later rounds, since it is only created when missing.
    const std::filesystem::path crop = input.parent_path() / ("crop-" + input.filename().string());
    if (!std::filesystem::exists(crop))
        timeCommand("vips crop '" + input.string() + "' '" + crop.string() + "' 0 0 64 64");
    const double whole = timeCommand("vips " + withPaths(command, input, output));
    const double startUp = timeCommand("vips " + withPaths(command, crop, output));
    // If the whole run is no slower than start-up, the difference would be zero or negative.
    if (whole <= startUp) {
        std::fprintf(stderr, "vips %s: %.3f s whole, %.3f s start-up: the peer measured nothing\n", command.c_str(),
                     whole, startUp);
        std::exit(1);
    }
    return whole - startUp;
}

}
