// Times a 12-megapixel picture uploaded, drawn through the colour adjust stage and read back, split into its
// three steps, against `vips linear` doing the same arithmetic on the same decoded pixels, in one run.
// Usage: lumio_colour_adjust_bench [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/lumio/KernelBenchSupport.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

using namespace kernelbench;

namespace {

const int width = benchSmoke() ? 96 : 4032;
const int height = benchSmoke() ? 72 : 3024;
const double megapixels = width * double(height) / 1e6;

Bitmap twelveMegapixels()
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bitmap.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = uint8_t((x + y) & 0xff);
            p[3] = 255;
        }
    }
    return bitmap;
}

struct Steps {
    double upload = 0, draw = 0, readBack = 0;
    double redraw = 0;   // the same picture drawn again: the framebuffer exists, nothing is allocated
    double total() const { return upload + draw + readBack; }
};

// Brightness 0.1 then contrast 0.2 (factor 1.2): out = 1.2 x + 5.1 on 0-255 values, as vips is asked below.
Steps runLumio(const Image& image)
{
    Steps steps;
    Clock::time_point start = Clock::now();
    auto picture = makeLumio<LumioPicture>(image);
    steps.upload = secondsSince(start);

    auto filter = makeLumio<LumioColorAdjustFilter>();
    filter->setBrightness(0.1);
    filter->setContrast(0.2);
    picture->addTarget(filter);
    start = Clock::now();
    picture->processImage();
    runSynchronouslyOnVideoProcessingQueue([] { glFinish(); });
    steps.draw = secondsSince(start);

    start = Clock::now();
    Image result = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    steps.readBack = secondsSince(start);
    if (!result)
        std::fprintf(stderr, "read-back failed\n");

    start = Clock::now();
    picture->processImage();
    runSynchronouslyOnVideoProcessingQueue([] { glFinish(); });
    steps.redraw = secondsSince(start);
    return steps;
}

}

int main(int argc, char** argv)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Bitmap bitmap = twelveMegapixels();
    // A folder of its own: the benchmarks of other checkouts may run at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumio_colour_adjust_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path raw = folder / "picture.raw", decoded = folder / "picture.v", output = folder / "out.v";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bitmap.pixels.data()), std::streamsize(bitmap.pixels.size()));
    const std::string load = "vips rawload '" + raw.string() + "' '" + decoded.string() + "' " + std::to_string(width)
        + " " + std::to_string(height) + " 4";
    if (std::system(load.c_str()) != 0) {
        std::fprintf(stderr, "vips rawload failed: is libvips-tools installed?\n");
        return 1;
    }
    const Image image(std::move(bitmap));
    const std::string linear = "linear IN OUT '1.2 1.2 1.2 1' '5.1 5.1 5.1 0' --uchar";

    if (!benchSmoke()) {   // warm-up: context, program, files in the cache
        runLumio(image);
        runVips(linear, decoded, output);
    }

    // Interleaved, so that both see the same load on the machine; the best round of each counts.
    Steps best{1e9, 1e9, 1e9, 1e9};
    double vips = 1e9;
    for (int round = 0; round < rounds; ++round) {
        Steps lumio = runLumio(image);
        if (lumio.total() < best.total())
            best = lumio;
        vips = std::min(vips, runVips(linear, decoded, output));
    }
    std::filesystem::remove_all(folder);

    std::printf("%.1f-megapixel RGBA picture, best of %d rounds; %s\n", megapixels, rounds, vipsTiming);
    std::printf("lumio (drawn at the 1920x1444 cap) %7.1f ms  %6.1f MP/s  %.2f of vips\n", best.total() * 1e3,
                megapixels / best.total(), vips / best.total());
    std::printf("  upload %.1f ms, draw %.1f ms, read-back %.1f ms; drawn again %.1f ms\n", best.upload * 1e3,
                best.draw * 1e3, best.readBack * 1e3, best.redraw * 1e3);
    std::printf("vips linear (.v to .v)             %7.1f ms  %6.1f MP/s\n", vips * 1e3, megapixels / vips);
    return 0;
}
