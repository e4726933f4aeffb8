// Times the neighbourhood kernels on a 1920x1440 picture (uploaded, drawn and read back): Sobel edges and a Lanczos
// resampling to half size against libvips' sobel and resize with the lanczos3 kernel on the same pixels in memory,
// in one run, and Kuwahara and the Harris corner detector (its corners read back too) on their own (libvips has no
// counterpart). Usage: lumio_stock_kernels_ii_bench [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/MachineLoad.h"
#include "bench/lumio/KernelBenchSupport.h"
#include "bench/lumio/VipsPeer.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLanczosResamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioKuwaharaFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

using namespace kernelbench;

namespace {

struct Kernel {
    const char* name;
    std::function<std::shared_ptr<LumioOutput>()> make;   // a filter or a group
    VipsCall vips;                                        // empty: no counterpart
};

// What each kernel with a counterpart is to reach in throughput against vips.
constexpr double kAim = 0.5;

// Upload, draw and read back, as a caller of the pipeline sees it, each step timed.
KernelSteps runLumio(const Kernel& kernel, const Image& image)
{
    KernelSteps steps;
    Clock::time_point start = Clock::now();
    auto picture = makeLumio<LumioPicture>(image);
    steps.upload = secondsSince(start);
    start = Clock::now();
    auto filter = kernel.make();
    picture->addTarget(std::dynamic_pointer_cast<LumioInput>(filter));
    picture->processImage();
    runSynchronouslyOnVideoProcessingQueue([] { glFinish(); });
    steps.draw = secondsSince(start);
    start = Clock::now();
    Image result = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    steps.readBack = secondsSince(start);
    if (!result)
        std::fprintf(stderr, "%s: read-back failed\n", kernel.name);
    return steps;
}

}

int main(int argc, char** argv)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    startVips(argv[0]);

    Bitmap bitmap = testBitmap();
    VipsImage* decoded = vipsPicture(bitmap);
    const Image image(std::move(bitmap));

    const std::vector<Kernel> kernels = {
        {"Sobel edges / sobel", [] { return std::shared_ptr<LumioOutput>(makeLumio<LumioSobelEdgeDetectionFilter>()); },
         [](VipsImage* in, VipsImage** out) { return vips_sobel(in, out, nullptr); }},
        {"Lanczos to half / resize",
         [] {
             auto filter = makeLumio<LumioLanczosResamplingFilter>();
             filter->forceProcessingAtSize({kWidth / 2.0, kHeight / 2.0});
             return std::shared_ptr<LumioOutput>(filter);
         },
         [](VipsImage* in, VipsImage** out) {
             return vips_resize(in, out, 0.5, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
         }},
        {"Kuwahara", [] { return std::shared_ptr<LumioOutput>(makeLumio<LumioKuwaharaFilter>()); }, nullptr},
        {"Harris corners",
         [] {
             auto detector = makeLumio<LumioHarrisCornerDetectionFilter>();
             detector->setCornersDetectedBlock([](const GLfloat*, unsigned, const MediaTime&) {});
             return std::shared_ptr<LumioOutput>(detector);
         },
         nullptr},
    };

    std::printf("%dx%d RGBA picture (%.2f MP), best of %d rounds; lumio = upload + draw + read-back; %s; load %.1f\n",
                kWidth, kHeight, kMegapixels, rounds, vipsInProcessTiming, machineLoad());
    for (const Kernel& kernel : kernels) {
        runLumio(kernel, image);   // warm-up: programs, framebuffers
        if (kernel.vips)
            timeVips(kernel.name, kernel.vips, decoded);
        KernelSteps best{1e9, 1e9, 1e9};
        double vips = 1e9;
        for (int round = 0; round < rounds; ++round) {
            const KernelSteps steps = runLumio(kernel, image);
            if (steps.total() < best.total())
                best = steps;
            if (kernel.vips)
                vips = std::min(vips, timeVips(kernel.name, kernel.vips, decoded));
        }
        const double lumio = best.total();
        char split[96];
        std::snprintf(split, sizeof split, "upload %.1f ms, draw %.1f ms, read-back %.1f ms", best.upload * 1e3,
                      best.draw * 1e3, best.readBack * 1e3);
        if (!kernel.vips) {
            std::printf("%-28s lumio %7.1f ms %6.1f MP/s (%s)\n", kernel.name, lumio * 1e3, kMegapixels / lumio, split);
            continue;
        }
        const double ratio = vips / lumio;
        std::printf("%-28s lumio %7.1f ms %6.1f MP/s | vips %7.1f ms %6.1f MP/s | lumio/vips throughput %.2f (aim >= "
                    "%.2f; load %.1f)%s\n",
                    kernel.name, lumio * 1e3, kMegapixels / lumio, vips * 1e3, kMegapixels / vips, ratio, kAim,
                    machineLoad(), ratio >= kAim ? "" : "  MISSED");
        std::printf("%-28s   %s\n", "", split);
    }
    g_object_unref(decoded);
    return 0;
}
