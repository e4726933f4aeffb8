#include "bench/lumio/KernelBenchSupport.h"

#include <cstdio>
#include <cstdlib>

namespace kernelbench {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

double runVips(const std::string& arguments, const std::filesystem::path& input, const std::filesystem::path& output)
{
    std::string command = "vips " + arguments;
    command.replace(command.find("IN"), 2, "'" + input.string() + "'");
    command.replace(command.find("OUT"), 3, "'" + output.string() + "'");
    Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s failed\n", command.c_str());
        return -1;
    }
    return secondsSince(start);
}

}
