/*
 * Checks colour, lookup and distortion kernels against CPU formulas. Each KernelCase pairs a
 * maker, which may set parameters, with a reference evaluated at every texel of the base picture;
 * the overlay and mixing helpers build those references. The parameterised suite runs these cases
 * through the shared fixture. Two direct tests follow: edge cases on uniform 4 x 4 inputs read at
 * an inner pixel, and bounds checks for the grain, whose noise cannot be reproduced on the CPU.
 */
#include "tests/lumio/Kernels/LumioKernelFixture.h"

#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChannelFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorPickFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrainFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioFullPolarizerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarizerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioColorGradientFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAddFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAlphaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientOverlayFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioHDRFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLinearLightFilter.h"

namespace lumiomakerskerneltests {

namespace {

double overlayRule(double b, double ba, double o, double oa)
{
    return 2 * b < ba ? 2 * o * b + o * (1 - ba) + b * (1 - oa)
                      : oa * ba - 2 * (ba - b) * (oa - o) + o * (1 - ba) + b * (1 - oa);
}

// O(base, overlay) with alpha 1.
Colour overlaid(const Colour& base, const Colour& overlay)
{
    Colour c;
    for (int i = 0; i < 3; ++i)
        c[i] = overlayRule(base[i], base.a, overlay[i], overlay.a);
    return c;
}

Colour mixed(const Colour& c, const std::array<double, 3>& colour, double amount)
{
    // Only r, g and b move toward the colour; alpha stays as it was.
    return {mixOf(c.r, colour[0], amount), mixOf(c.g, colour[1], amount), mixOf(c.b, colour[2], amount), c.a};
}

std::function<Colour(const Texel&)> gradient(bool add, int type)
{
    return [add, type](const Texel& t) {
        const std::array<double, 4> inner{1, 0.5, 0, 0.3};
        const std::array<double, 4> outer{0, 0, 1, 0.3};
        // Type 1 is radial, with v equal to 1 at the centre and falling with distance. Any other
        // type uses the vertical coordinate.
        double v = type == 1 ? 1 - std::hypot(t.x - 0.5, t.y - 0.5) : t.y;
        if (add) {
            std::array<double, 3> o;
            double g = smoothstepOf(0.3, 0.7, v);
            for (size_t i = 0; i < 3; ++i) {
                // The colours are weighted by their 0.3 alpha, so outer becomes (0, 0, 0.3) and
                // inner becomes (0.3, 0.15, 0).
                double oc = outer[i] * outer[3];
                double ic = inner[i] * inner[3];
                // Between 0.3 and 0.7 the two colours blend by smoothstep. At v = 0.5, g is 0.5
                // and o is (0.15, 0.075, 0.15).
                o[i] = v > 0.7 ? ic : v >= 0.3 ? mixOf(oc, ic, g) : oc;
            }
            // With o = (0.15, 0.075, 0.15), sum = 0.375 * 0.167 = 0.062625. Each channel loses
            // that amount and gains its own o.
            double sum = (o[0] + o[1] + o[2]) * 0.167;
            return Colour{t.base.r - sum + o[0], t.base.g - sum + o[1], t.base.b - sum + o[2], t.base.a};
        }
        // Outside the band, only one colour is mixed in, at the full 0.3. Inside, both are mixed
        // in turn, with amounts that trade off through g.
        if (v < 0.3)
            return mixed(t.base, {0, 0, 1}, 0.3);
        if (v > 0.7)
            return mixed(t.base, {1, 0.5, 0}, 0.3);
        double g = smoothstepOf(0.3, 0.7, v);
        return mixed(mixed(t.base, {1, 0.5, 0}, g * 0.3), {0, 0, 1}, (1 - g) * 0.3);
    };
}

// Each maker's lambda sets parameters on the new filter before it is used. Cases without a
// tolerance allow 2 byte steps.
const KernelCase s_makersKernels[] = {
    {"ColorPick", made<LumioColorPickFilter>([](auto& f) { f.setColorToReplaceRed(0.6f, 0.5f, 0.4f); }),
     [](const Texel& t) {
         auto chroma = [](const Colour& k) {
             // Projects the colour onto two colour-difference axes around a weighted grey, so that
             // brightness does not affect the distance.
             double y = 0.2989 * k.r + 0.5866 * k.g + 0.1145 * k.b;
             return std::array<double, 2>{0.7132 * (k.r - y), 0.5647 * (k.b - y)};
         };
         auto p = chroma(t.base);
         auto q = chroma({0.6, 0.5, 0.4, 1});
         // keep is 1 when the chroma distance from the picked colour is at most 0.4, 0 from 0.5
         // on, and smooth in between.
         double keep = 1 - smoothstepOf(0.4, 0.5, std::hypot(p[0] - q[0], p[1] - q[1]));
         double l = t.base.luminance();
         Colour grey{l, l, l, 1};
         Colour c;
         for (int i = 0; i < 4; ++i)
             c[i] = mixOf(grey[i], t.base[i], keep);
         return c;
     }},
    {"ColorFilter2", made<LumioColorFilter2>(),
     [](const Texel& t) {
         Colour m = mixed(t.base, {0, 0.3, 1}, 0.26);
         // Rescales the tinted colour so its luminance equals the base's.
         double scale = t.base.luminance() / m.luminance();
         return m.rgb([&](double c) { return c * scale; });
     }},
    {"Channel", made<LumioChannelFilter>([](auto& f) { f.setIntensity(-0.1); }),
     [](const Texel& t) {
         // At pixel (0, 0): 0.0471 + 0.0176 + 0.2706 - 0.1 = 0.2353, which is byte 60 in every
         // colour channel.
         double s = t.base.r * 0.6 + t.base.g * 0.45 + t.base.b * 0.3 - 0.1;
         return Colour{s, s, s, 1};
     }},
    {"ColorFilter", made<LumioColorFilter>([](auto& f) { f.setIntensity(0.4); }),
     [](const Texel& t) {
         return mixed(t.base, {0.6, 0.45, 0.3}, 0.4);
     }},
    {"ColorGradient", made<LumioColorGradientFilter>([](auto& f) { f.setIntensity(0.7); }),
     [](const Texel& t) {
         // fade is 1 at the origin of this distance, falls smoothly, and is 0 once the distance
         // reaches 1.
         double fade = 1 - smoothstepOf(0, 1, std::hypot(t.x - 0.5, t.y / 0.5));
         const double colour[] = {0.6, 0.45, 0.3};
         Colour ov{0, 0, 0, 0.7};
         for (int i = 0; i < 3; ++i)
             ov[i] = 0.7 * colour[i] + 0.3 * t.base[i] * fade;
         return overlaid(t.base, ov);
     }},
    {"FullPolarizer", made<LumioFullPolarizerFilter>(),
     [](const Texel& t) {
         // p is positive where blue beats the mean of red and green. At (0, 0), p is about 1.012,
         // so the mix slightly overshoots blue and bytesOf clamps the result.
         double p = 1.2 * (t.base.b - (t.base.r + t.base.g) * 0.5);
         return p > 0 ? mixed(t.base, {0, 0, 1}, p) : mixed(t.base, {1, 0.3, 0}, -p);
     }},
    {"GradientAlphaSmooth", made<LumioGradientAlphaFilter>([](auto& f) { f.setEndPointBottom(0.6); }),
     [](const Texel& t) {
         // top rises over the first 0.3 of the height; bottom falls from the 0.6 end point set
         // above to 0 at the bottom edge.
         double top = smoothstepOf(0, 1, std::min(t.y / 0.3, 1.0));
         double bottom = 1 - smoothstepOf(0, 1, std::max((t.y - 0.6) / 0.4, 0.0));
         return t.base.rgb([&](double c) { return mixOf(c, c * top * bottom, 0.7); });
     }},
    {"GradientAlphaLinear", made<LumioGradientAlphaFilter>([](auto& f) {
         f.setMixType(0);
         f.setEndPointBottom(0.6);
     }),
     [](const Texel& t) {
         // The same ramps without smoothstep, which is what mix type 0 selects.
         double top = std::min(t.y / 0.3, 1.0);
         double bottom = 1 - std::max((t.y - 0.6) / 0.4, 0.0);
         return t.base.rgb([&](double c) { return mixOf(c, c * top * bottom, 0.7); });
     }},
    {"GradientAlphaIdentity", made<LumioGradientAlphaFilter>([](auto& f) { f.setEndPointTop(0); }),
     [](const Texel& t) { return t.base; }},
    {"GradientOverlay", made<LumioGradientOverlayFilter>([](auto& f) { f.setWeight(0.6); }),
     [](const Texel& t) {
         // g reaches 1 at half the height. The overlay's alpha is the 0.6 weight set above.
         double g = smoothstepOf(0, 1, std::min(t.y / 0.5, 1.0));
         Colour ov = t.base.rgb([&](double c) { return c * g; });
         ov.a = 0.6;
         return overlaid(t.base, ov);
     }},
    {"HDR", made<LumioHDRFilter>(),
     [](const Texel& t) {
         // Overlay values above 1 go into the blend unclamped; only the final colour is clamped by
         // bytesOf.
         Colour ov = t.base.rgb([](double c) { return 4 * c; });
         ov.a = 0.5;
         return overlaid(t.base, ov);
     }},
    {"LinearLight", made<LumioLinearLightFilter>(),
     [](const Texel& t) {
         // 3x - 1 is 0 at x = 1/3 and 1 at x = 2/3, so values at or below a third become black and
         // values at or above two thirds become white.
         Colour c = t.base.rgb([](double x) { return std::clamp(3 * x - 1, 0.0, 1.0); });
         c.a = 1;
         return c;
     }},
    {"Polarizer", made<LumioPolarizerFilter>([](auto& f) { f.setColor1Red(0, 1, 0); }),
     [](const Texel& t) {
         // With colour 1 set to green, d1 measures green against the mean of red and blue.
         double d1 = t.base.g;
         double d2 = (t.base.r + t.base.b) / 2;
         double p = 1.2 * (d1 - d2);
         return p > 0 ? mixed(t.base, {0, 1, 0}, p) : mixed(t.base, {1, 0, 0}, -p);
     }},
    {"GradientAlongY", made<LumioGradientFilter>(), gradient(false, 0)},
    {"GradientRadial", made<LumioGradientFilter>([](auto& f) { f.setGradientType(1); }), gradient(false, 1)},
    {"GradientAdd", made<LumioGradientAddFilter>(), gradient(true, 0)},
};

}

// Each case becomes one instance of LumioKernelTest, named by its name field through
// kernelCaseName.
INSTANTIATE_TEST_SUITE_P(Makers, LumioKernelTest, testing::ValuesIn(s_makersKernels), kernelCaseName);

TEST(LumioMakersKernels, EdgeCasesOfTheirRules)
{
    // A uniform input colour and the byte colour expected back at an inner pixel.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<LumioFilter>()> make;
        Rgba input;
        Rgba expected;
    };
    // For pure red, keep is 0 and the output is the grey of its luminance, 0.2125 * 255, rounded
    // to 54, with alpha 255 from the grey. Linear light of 85/255 gives exactly 0, and 170/255
    // gives exactly 1.
    const Case cases[] = {
        {"colour pick keeps pure green", made<LumioColorPickFilter>(), {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"colour pick greys pure red", made<LumioColorPickFilter>(), {255, 0, 0, 128}, {54, 54, 54, 255}},
        {"channel at its default intensity is white",
         made<LumioChannelFilter>(),
         {30, 60, 90, 100},
         {255, 255, 255, 255}},
        {"linear light of a third is black", made<LumioLinearLightFilter>(), {85, 84, 0, 255}, {0, 0, 0, 255}},
        {"linear light of two thirds is white",
         made<LumioLinearLightFilter>(),
         {170, 171, 255, 255},
         {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        auto filter = c.make();
        // A uniform picture makes every neighbour equal, so position and edge clamping cannot
        // change the result.
        auto source = std::make_shared<RawSource>(Pixels::filled(4, 4, c.input));
        source->addTarget(filter);
        source->push();
        EXPECT_TRUE(near(readFramebuffer(*filter).at(1, 1), c.expected)) << c.name;
    }
}

// The grain's hash is chaotic (fract of a large sine product), so single precision on the GPU and a CPU
// reference part after a few digits: the test holds the grain to its bounds instead.
TEST(LumioMakersKernels, GrainStaysWithinHalfItsIntensityAndVaries)
{
    auto filter = makeLumio<LumioGrainFilter>();
    const Pixels input = kernelBasePicture();
    auto source = std::make_shared<RawSource>(input);
    source->addTarget(filter);
    source->push();
    const Pixels output = readFramebuffer(*filter);
    int changed = 0;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            Rgba in = input.at(x, y);
            Rgba out = output.at(x, y);
            for (size_t i = 0; i < 3; ++i) {
                // Allows 26 byte steps of grain plus one step for rounding.
                EXPECT_LE(std::abs(out[i] - in[i]), 26 + 1);
                // Adds 1 for each colour channel that the grain moved.
                changed += out[i] != in[i];
            }
            EXPECT_EQ(out[3], in[3]);
        }
    }
    // More than 64 of the 192 colour-channel values must change, which is over a third.
    EXPECT_GT(changed, input.width * input.height);
}

}
