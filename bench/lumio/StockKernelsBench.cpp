// Times four stock kernels on a 1920x1440 picture (uploaded, drawn and read back) against the matching libvips
// operations on the same decoded pixels, in one run: Gaussian blur / gaussblur, the 3x3 sharpen / conv, the
// colour lookup / maplut, the colour matrix / recomb. Usage: lumio_stock_kernels_bench [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/lumio/KernelBenchSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/LumioColorMatrixFilter.h"
#include "src/Classes/MVLib/Lumio/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPicture.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/LumioSharpenFilter.h"

namespace {

using namespace kernelbench;

struct Kernel {
    const char* name;
    std::function<std::shared_ptr<LumioFilter>()> make;
    bool usesLookup;
    std::string vipsArguments;   // after "vips", with IN and OUT for the files
};

// Upload, draw and read back, as a caller of the pipeline sees it.
double runLumio(const Kernel& kernel, const Image& image, const std::shared_ptr<LumioPicture>& lookup)
{
    Clock::time_point start = Clock::now();
    auto picture = makeLumio<LumioPicture>(image);
    auto filter = kernel.make();
    if (kernel.usesLookup) {
        lookup->addTarget(filter, 1);
        lookup->processImage();
    }
    picture->addTarget(filter);
    picture->processImage();
    Image result = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    const double seconds = secondsSince(start);
    if (!result)
        std::fprintf(stderr, "%s: read-back failed\n", kernel.name);
    if (kernel.usesLookup)
        lookup->removeAllTargets();
    return seconds;
}

}

int main(int argc, char** argv)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::optional<std::filesystem::path> lookupPath = Bundle::main().pathForResource("lookup", "png");
    Result<std::shared_ptr<LumioPicture>> lookup = lookupPath
        ? LumioPicture::withContentsOfURL(*lookupPath)
        : Result<std::shared_ptr<LumioPicture>>(Error{"no lookup.png"});
    if (!lookup) {
        std::fprintf(stderr, "lookup.png: %s (build the pictures target first)\n", lookup.error().message.c_str());
        return 1;
    }

    Bitmap bitmap = testBitmap();
    // A folder of its own: the benchmarks of other checkouts may run at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumio_stock_kernels_bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path raw = folder / "picture.raw", decoded = folder / "picture.v", output = folder / "out.v";
    const std::filesystem::path sharpen = folder / "sharpen.mat", matrix = folder / "matrix.mat",
                                lut = folder / "lut.v";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bitmap.pixels.data()), std::streamsize(bitmap.pixels.size()));
    std::ofstream(sharpen) << "3 3 1 0\n0 -1 0\n-1 5 -1\n0 -1 0\n";
    std::ofstream(matrix) << "3 3\n0.3588 0.7044 0.1368\n0.2990 0.5870 0.1140\n0.2392 0.4696 0.0912\n";
    const std::string prepare = "vips rawload '" + raw.string() + "' '" + decoded.string() + "' "
        + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 4 && vips identity '" + lut.string() + "'";
    if (std::system(prepare.c_str()) != 0) {
        std::fprintf(stderr, "vips rawload failed: is libvips-tools installed?\n");
        return 1;
    }
    const Image image(std::move(bitmap));

    const std::vector<Kernel> kernels = {
        {"Gaussian blur / gaussblur", [] { return std::shared_ptr<LumioFilter>(makeLumio<LumioGaussianBlurFilter>()); },
         false, "gaussblur IN OUT 2"},
        {"3x3 sharpen / conv",
         [] {
             auto filter = makeLumio<LumioSharpenFilter>();
             filter->setSharpness(1);
             return std::shared_ptr<LumioFilter>(filter);
         },
         false, "conv IN OUT '" + sharpen.string() + "' --precision integer"},
        {"lookup / maplut", [] { return std::shared_ptr<LumioFilter>(makeLumio<LumioLookupFilter>()); }, true,
         "maplut IN OUT '" + lut.string() + "'"},
        {"colour matrix / recomb",
         [] {
             auto filter = makeLumio<LumioColorMatrixFilter>();
             filter->setColorMatrix({0.3588f, 0.7044f, 0.1368f, 0, 0.2990f, 0.5870f, 0.1140f, 0, 0.2392f, 0.4696f,
                                     0.0912f, 0, 0, 0, 0, 1});
             return std::shared_ptr<LumioFilter>(filter);
         },
         false, "recomb IN OUT '" + matrix.string() + "'"},
    };
    // recomb wants as many input bands as the matrix has columns.
    const std::filesystem::path rgb = folder / "rgb.v";
    if (std::system(("vips extract_band '" + decoded.string() + "' '" + rgb.string() + "' 0 --n 3").c_str()) != 0) {
        std::fprintf(stderr, "vips extract_band failed\n");
        return 1;
    }

    std::printf("%dx%d RGBA picture (%.2f MP), best of %d rounds; lumio = upload + draw + read-back; %s\n", kWidth,
                kHeight, kMegapixels, rounds, vipsTiming);
    for (const Kernel& kernel : kernels) {
        const std::filesystem::path& in = kernel.vipsArguments.starts_with("recomb") ? rgb : decoded;
        if (!benchSmoke()) {   // warm-up: programs, framebuffers, files in the cache
            runLumio(kernel, image, *lookup);
            runVips(kernel.vipsArguments, in, output);
        }
        double lumio = 1e9, vips = 1e9;
        for (int round = 0; round < rounds; ++round) {
            lumio = std::min(lumio, runLumio(kernel, image, *lookup));
            vips = std::min(vips, runVips(kernel.vipsArguments, in, output));
        }
        std::printf("%-28s lumio %7.1f ms %6.1f MP/s | vips %7.1f ms %6.1f MP/s | lumio/vips throughput %.2f\n",
                    kernel.name, lumio * 1e3, kMegapixels / lumio, vips * 1e3, kMegapixels / vips, vips / lumio);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
