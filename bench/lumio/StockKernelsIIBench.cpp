// Times the neighbourhood kernels on a 1920x1440 picture (uploaded, drawn and read back): Sobel edges and a Lanczos
// resampling to half size against `vips sobel` and `vips resize --kernel lanczos3` on the same decoded pixels in
// one run, and Kuwahara and the Harris corner detector (its corners read back too) on their own (libvips has no
// counterpart). Usage: lumio_stock_kernels_ii_bench [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/lumio/KernelBenchSupport.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/LumioHarrisCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioKuwaharaFilter.h"
#include "src/Classes/MVLib/Lumio/LumioLanczosResamplingFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPicture.h"
#include "src/Classes/MVLib/Lumio/LumioSobelEdgeDetectionFilter.h"

using namespace kernelbench;

namespace {

struct Kernel {
    const char* name;
    std::function<std::shared_ptr<LumioOutput>()> make;   // a filter or a group
    std::string vipsArguments;   // after "vips", with IN and OUT for the files; empty: no counterpart
};

// Upload, draw and read back, as a caller of the pipeline sees it.
double runLumio(const Kernel& kernel, const Image& image)
{
    Clock::time_point start = Clock::now();
    auto picture = makeLumio<LumioPicture>(image);
    auto filter = kernel.make();
    picture->addTarget(std::dynamic_pointer_cast<LumioInput>(filter));
    picture->processImage();
    Image result = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    const double seconds = secondsSince(start);
    if (!result)
        std::fprintf(stderr, "%s: read-back failed\n", kernel.name);
    return seconds;
}

}

int main(int argc, char** argv)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Bitmap bitmap = testBitmap();
    // A folder of its own: the benchmarks of other checkouts may run at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumio_stock_kernels_ii_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path raw = folder / "picture.raw", decoded = folder / "picture.v", output = folder / "out.v";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bitmap.pixels.data()), std::streamsize(bitmap.pixels.size()));
    const std::string prepare = "vips rawload '" + raw.string() + "' '" + decoded.string() + "' "
        + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 4";
    if (std::system(prepare.c_str()) != 0) {
        std::fprintf(stderr, "vips rawload failed: is libvips-tools installed?\n");
        return 1;
    }
    const Image image(std::move(bitmap));

    const std::vector<Kernel> kernels = {
        {"Sobel edges / sobel", [] { return std::shared_ptr<LumioOutput>(makeLumio<LumioSobelEdgeDetectionFilter>()); },
         "sobel IN OUT"},
        {"Lanczos to half / resize",
         [] {
             auto filter = makeLumio<LumioLanczosResamplingFilter>();
             filter->forceProcessingAtSize({kWidth / 2.0, kHeight / 2.0});
             return std::shared_ptr<LumioOutput>(filter);
         },
         "resize IN OUT 0.5 --kernel lanczos3"},
        {"Kuwahara", [] { return std::shared_ptr<LumioOutput>(makeLumio<LumioKuwaharaFilter>()); }, ""},
        {"Harris corners",
         [] {
             auto detector = makeLumio<LumioHarrisCornerDetectionFilter>();
             detector->setCornersDetectedBlock([](const GLfloat*, unsigned, const MediaTime&) {});
             return std::shared_ptr<LumioOutput>(detector);
         },
         ""},
    };

    std::printf("%dx%d RGBA picture (%.2f MP), best of %d rounds; lumio = upload + draw + read-back; %s\n", kWidth,
                kHeight, kMegapixels, rounds, vipsTiming);
    for (const Kernel& kernel : kernels) {
        runLumio(kernel, image);   // warm-up: programs, framebuffers
        double lumio = 1e9, vips = 1e9;
        for (int round = 0; round < rounds; ++round) {
            lumio = std::min(lumio, runLumio(kernel, image));
            if (!kernel.vipsArguments.empty())
                vips = std::min(vips, runVips(kernel.vipsArguments, decoded, output));
        }
        if (kernel.vipsArguments.empty()) {
            std::printf("%-28s lumio %7.1f ms %6.1f MP/s\n", kernel.name, lumio * 1e3, kMegapixels / lumio);
            continue;
        }
        std::printf("%-28s lumio %7.1f ms %6.1f MP/s | vips %7.1f ms %6.1f MP/s | lumio/vips throughput %.2f\n",
                    kernel.name, lumio * 1e3, kMegapixels / lumio, vips * 1e3, kMegapixels / vips, vips / lumio);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
