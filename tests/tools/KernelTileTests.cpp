#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "tests/support/TestImages.h"
#include "tools/kernelsheet/KernelTile.h"

namespace kerneltiletests {

namespace {

// A photo with crisp shapes on a smooth ground, so that a moved copy differs clearly from it.
Image photo()
{
    BitmapContext context({320, 240}, true);
    (void)context.drawImage(Image(testimages::photoLikeBitmap(320, 240)), {0, 0, 320, 240});
    context.setFillColor({0.1, 0.1, 0.2, 1});
    context.fillRect({40, 60, 90, 70});
    context.setFillColor({1, 0.9, 0.3, 1});
    context.fillRect({200, 40, 60, 60});
    return context.makeImage();
}

// The standard deviation of the tile's red, green and blue values: near 0 for an empty or a flat tile.
double spread(const Bitmap& pixels)
{
    double sum = 0;
    double squares = 0;
    size_t count = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                const double value = pixels.pixel(x, y)[channel];
                sum += value;
                squares += value * value;
                ++count;
            }
        }
    }
    const double mean = sum / double(count);
    return std::sqrt(squares / double(count) - mean * mean);
}

// Pixels of the crosshairs' pure green, which neither the shapes nor the spots hold.
int markPixels(const Bitmap& pixels)
{
    int marks = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint8_t* pixel = pixels.pixel(x, y);
            marks += pixel[1] > 200 && pixel[0] < 80 && pixel[2] < 80;
        }
    }
    return marks;
}

}

// Kernels that cannot show their work on the photo alone: each tile shows something (an empty generator, a lookup
// of a flat table or a difference of one frame with itself comes out flat), and the detectors mark what they found.
TEST(KernelTile, KernelsFedTheirOwnInputShowTheirWork)
{
    const KernelSheetSources sources{photo(), Image(testimages::solidBitmap(320, 240, 90, 90, 90))};
    const struct {
        const char* className;
        bool marksFinds;
    } cases[] = {
        {"LumioLookupFilter", false},
        {"LumioJFAVoronoiFilter", false},
        {"LumioVoronoiConsumerFilter", false},
        {"LumioDirectionalNonMaximumSuppressionFilter", false},
        {"LumioLineGenerator", false},
        {"LumioCrosshairGenerator", false},
        {"LumioHighPassFilter", false},
        {"LumioMotionDetector", false},
        {"LumioNonMaximumSuppressionFilter", true},
        {"LumioThresholdedNonMaximumSuppressionFilter", true},
        {"LumioHarrisCornerDetectionFilter", true},
        {"LumioNobleCornerDetectionFilter", true},
        {"LumioShiTomasiFeatureDetectionFilter", true},
        {"LumioHoughTransformLineDetector", true},
    };
    for (const auto& kernel : cases) {
        const Image tile = kernelTile(kernel.className, sources);
        Result<BitmapRef> pixels = tile.bitmap();
        ASSERT_TRUE(pixels) << kernel.className;
        EXPECT_GT(spread(**pixels), 12.0) << kernel.className;
        if (kernel.marksFinds) {
            EXPECT_GT(markPixels(**pixels), 100) << kernel.className << ": nothing found is marked";
        }
    }
    EXPECT_FALSE(kernelTile("LumioNoSuchFilter", sources));
}

}
