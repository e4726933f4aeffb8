// Times four stock kernels on a 1920x1440 picture (uploaded, drawn and read back) against the matching libvips
// operations on the same pixels in memory, in one run: Gaussian blur / gaussblur, the 3x3 sharpen / conv, the
// colour lookup / maplut, the colour matrix / recomb. Usage: lumio_stock_kernels_bench [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/MachineLoad.h"
#include "bench/lumio/KernelBenchSupport.h"
#include "bench/lumio/VipsPeer.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorMatrixFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSharpenFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

namespace {

using namespace kernelbench;

// One row of the comparison: how to build the lumio filter, whether it needs the lookup picture,
// and the vips call it is timed against.
struct Kernel {
    const char* name;
    std::function<std::shared_ptr<LumioFilter>()> make;
    // When true, runLumio attaches the shared lookup picture at input index 1 before drawing and
    // detaches it afterwards.
    bool usesLookup;
    VipsCall vips;
    bool vipsTakesRGB;   // recomb wants as many input bands as the matrix has columns
};

// What each kernel's throughput against vips is to reach.
constexpr double kAim = 0.5;

// Upload, draw and read back, as a caller of the pipeline sees it, each step timed (the draw, with the lookup
// picture's hand-over, up to GL's finish).
KernelSteps runLumio(const Kernel& kernel, const Image& image, const std::shared_ptr<LumioPicture>& lookup)
{
    KernelSteps steps;
    Clock::time_point start = Clock::now();
    auto picture = makeLumio<LumioPicture>(image);
    steps.upload = secondsSince(start);
    start = Clock::now();
    // Building the filter and handing over the lookup picture count as draw time, not upload.
    auto filter = kernel.make();
    if (kernel.usesLookup) {
        // The lookup goes to input index 1, leaving index 0 for the picture attached below.
        lookup->addTarget(filter, 1);
        lookup->processImage();
    }
    picture->addTarget(filter);
    picture->processImage();
    // Waiting for glFinish on the video processing queue keeps queued GPU work inside the draw
    // time instead of letting it spill into the read-back.
    runSynchronouslyOnVideoProcessingQueue([] { glFinish(); });
    steps.draw = secondsSince(start);
    start = Clock::now();
    Image result = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    steps.readBack = secondsSince(start);
    if (!result)
        std::fprintf(stderr, "%s: read-back failed\n", kernel.name);
    // The lookup picture is shared by every round and kernel, so this round's filter is detached
    // from it before returning.
    if (kernel.usesLookup)
        lookup->removeAllTargets();
    return steps;
}

}

int main(int argc, char** argv)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    startVips(argv[0]);

    // A missing resource becomes an error result, so both a missing file and a failed load are
    // reported by the same message.
    std::optional<std::filesystem::path> lookupPath = Bundle::main().pathForResource("lookup", "png");
    Result<std::shared_ptr<LumioPicture>> lookup = lookupPath
        ? LumioPicture::withContentsOfURL(*lookupPath)
        : Result<std::shared_ptr<LumioPicture>>(Error{"no lookup.png"});
    if (!lookup) {
        std::fprintf(stderr, "lookup.png: %s (build the pictures target first)\n", lookup.error().message.c_str());
        return 1;
    }

    Bitmap bitmap = testBitmap();
    VipsImage* decoded = vipsPicture(bitmap);
    VipsImage* rgb = nullptr;
    // recomb needs as many input bands as its 3x3 matrix has columns, so the first three bands of
    // the RGBA picture are extracted. vips_image_wio_input makes that copy readable before any
    // timing starts.
    if (vips_extract_band(decoded, &rgb, 0, "n", 3, nullptr) != 0 || vips_image_wio_input(rgb) != 0) {
        std::fprintf(stderr, "vips extract_band failed: %s\n", vips_error_buffer());
        return 1;
    }
    // The weights sum to 1 (5 minus four 1s), so flat areas keep their value; conv runs at integer
    // precision.
    VipsImage* sharpen = vipsMatrix(3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0});
    // Rows give output R, G and B from input R, G and B; they sum to 1.2, 1.0 and 0.8, so white
    // (255) gives 306, 255 and 204 before conversion back to 8 bits.
    VipsImage* matrix = vipsMatrix(3, 3, {0.3588, 0.7044, 0.1368, 0.2990, 0.5870, 0.1140, 0.2392, 0.4696, 0.0912});
    VipsImage* lut = nullptr;
    // vips_identity builds a 256-entry table mapping each value to itself, so maplut does a full
    // lookup pass without changing the pixels.
    if (vips_identity(&lut, nullptr) != 0) {
        std::fprintf(stderr, "vips identity failed: %s\n", vips_error_buffer());
        return 1;
    }
    const Image image(std::move(bitmap));

    const std::vector<Kernel> kernels = {
        {"Gaussian blur / gaussblur", [] { return std::shared_ptr<LumioFilter>(makeLumio<LumioGaussianBlurFilter>()); },
         false, [](VipsImage* in, VipsImage** out) { return vips_gaussblur(in, out, 2.0, nullptr); }, false},
        {"3x3 sharpen / conv",
         [] {
             auto filter = makeLumio<LumioSharpenFilter>();
             filter->setSharpness(1);
             return std::shared_ptr<LumioFilter>(filter);
         },
         false,
         [sharpen](VipsImage* in, VipsImage** out) {
             return vips_conv(in, out, sharpen, "precision", VIPS_PRECISION_INTEGER, nullptr);
         },
         false},
        {"lookup / maplut", [] { return std::shared_ptr<LumioFilter>(makeLumio<LumioLookupFilter>()); }, true,
         [lut](VipsImage* in, VipsImage** out) { return vips_maplut(in, out, lut, nullptr); }, false},
        {"colour matrix / recomb",
         [] {
             auto filter = makeLumio<LumioColorMatrixFilter>();
             // The same nine coefficients as the vips matrix, laid out 4x4 with a zero fourth
             // column; the last row passes alpha through unchanged.
             filter->setColorMatrix({0.3588f, 0.7044f, 0.1368f, 0, 0.2990f, 0.5870f, 0.1140f, 0, 0.2392f, 0.4696f,
                                     0.0912f, 0, 0, 0, 0, 1});
             return std::shared_ptr<LumioFilter>(filter);
         },
         false, [matrix](VipsImage* in, VipsImage** out) { return vips_recomb(in, out, matrix, nullptr); }, true},
    };

    std::printf("%dx%d RGBA picture (%.2f MP), best of %d rounds; lumio = upload + draw + read-back; %s; load %.1f\n",
                kWidth, kHeight, kMegapixels, rounds, vipsInProcessTiming, machineLoad());
    for (const Kernel& kernel : kernels) {
        // Only recomb gets the three-band copy; every other vips call reads the RGBA picture.
        VipsImage* in = kernel.vipsTakesRGB ? rgb : decoded;
        // The smoke run skips warming up and times only cold runs.
        if (!benchSmoke()) {   // warm-up: programs, framebuffers, vips' operation classes
            runLumio(kernel, image, *lookup);
            timeVips(kernel.name, kernel.vips, in);
        }
        // The 1e9 sentinels make the first round always win. Lumio's best round is chosen by its
        // total, so the printed split comes from one round; vips keeps its own minimum.
        KernelSteps best{1e9, 1e9, 1e9};
        double vips = 1e9;
        for (int round = 0; round < rounds; ++round) {
            const KernelSteps steps = runLumio(kernel, image, *lookup);
            if (steps.total() < best.total())
                best = steps;
            vips = std::min(vips, timeVips(kernel.name, kernel.vips, in));
        }
        const double lumio = best.total();
        // This is lumio's throughput over vips'. For example, lumio at 40 ms and vips at 10 ms
        // gives 0.25, below kAim, so the line ends in MISSED.
        const double ratio = vips / lumio;
        std::printf("%-28s lumio %7.1f ms %6.1f MP/s | vips %7.1f ms %6.1f MP/s | lumio/vips throughput %.2f (aim >= "
                    "%.2f; load %.1f)%s\n",
                    kernel.name, lumio * 1e3, kMegapixels / lumio, vips * 1e3, kMegapixels / vips, ratio, kAim,
                    machineLoad(), ratio >= kAim ? "" : "  MISSED");
        std::printf("%-28s   upload %.1f ms, draw %.1f ms, read-back %.1f ms\n", "", best.upload * 1e3, best.draw * 1e3,
                    best.readBack * 1e3);
    }
    // The vips lambdas hold these raw pointers, so the images are released only after the last
    // timing.
    for (VipsImage* held : {decoded, rgb, sharpen, matrix, lut})
        g_object_unref(held);
    return 0;
}
