/*
 * Checks each colour kernel against a per-pixel reference formula written here, run through the
 * shared kernel fixture, and then checks edge cases where rounding, ties or defaults decide the
 * byte. Every entry of s_colourKernels pairs a filter factory, optionally configured by a lambda,
 * with a formula over a Texel's base colour and position, and the parameterized test runs them
 * all. The edge cases push a flat 4×4 frame and read pixel (1, 1).
 */
#include "tests/lumio/Kernels/LumioKernelFixture.h"

#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioCGAColorspaceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChromaKeyFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorMatrixFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioContrastFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioExposureFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioFalseColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGammaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHazeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHighlightShadowFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioLuminanceThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioOpacityFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioPosterizeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioRGBFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioSaturationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioVignetteFilter.h"

namespace lumiocolourkerneltests {

namespace {

// Distance between two colours in a chroma plane. Luma is removed and the red-minus-luma and
// blue-minus-luma differences are scaled, so brightness alone barely moves it. For example, any
// grey against any other grey gives 0, because the three luma weights sum to 1.
double chromaDistance(const Colour& c, const Colour& key)
{
    auto chroma = [](const Colour& k) {
        double y = 0.2989 * k.r + 0.5866 * k.g + 0.1145 * k.b;
        return std::array<double, 2>{0.7132 * (k.r - y), 0.5647 * (k.b - y)};
    };
    auto p = chroma(c);
    auto q = chroma(key);
    return std::hypot(p[0] - q[0], p[1] - q[1]);
}

double overlayTone(double l, double f) { return l < 0.5 ? 2 * l * f : 1 - 2 * (1 - l) * (1 - f); }

// Each entry holds a name, a filter factory whose lambda sets the non-default parameters, and the
// expected colour for a texel, with components in 0..1.
const KernelCase s_colourKernels[] = {
    {"ColorInvert", made<LumioColorInvertFilter>(),
     [](const Texel& t) { return t.base.rgb([](double c) { return 1 - c; }); }},
    {"Saturation", made<LumioSaturationFilter>([](auto& f) { f.setSaturation(0.3); }),
     [](const Texel& t) {
         double l = t.base.luminance();
         return t.base.rgb([&](double c) { return mixOf(l, c, 0.3); });
     }},
    {"Contrast", made<LumioContrastFilter>([](auto& f) { f.setContrast(1.6); }),
     [](const Texel& t) { return t.base.rgb([](double c) { return (c - 0.5) * 1.6 + 0.5; }); }},
    {"Brightness", made<LumioBrightnessFilter>([](auto& f) { f.setBrightness(-0.2); }),
     [](const Texel& t) { return t.base.rgb([](double c) { return c - 0.2; }); }},
    {"Gamma", made<LumioGammaFilter>([](auto& f) { f.setGamma(2.2); }),
     [](const Texel& t) { return t.base.rgb([](double c) { return std::pow(c, 2.2); }); }},
    {"Exposure", made<LumioExposureFilter>([](auto& f) { f.setExposure(-1); }),
     [](const Texel& t) { return t.base.rgb([](double c) { return c * 0.5; }); }},
    {"ColorMatrixRowsMakeChannels", made<LumioColorMatrixFilter>([](auto& f) {
         // The matrix is row-major: row 0 takes green into red, row 1 blue into green, row 2 red
         // into blue, and row 3 keeps alpha. With intensity 0.75, a base of (0.2, 0.4, 0.6) gets
         // red 0.2 + 0.75 × (0.4 − 0.2) = 0.35.
         f.setColorMatrix({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
         f.setIntensity(0.75);
     }),
     [](const Texel& t) {
         Colour m{t.base.g, t.base.b, t.base.r, t.base.a};
         return Colour{mixOf(t.base.r, m.r, 0.75), mixOf(t.base.g, m.g, 0.75), mixOf(t.base.b, m.b, 0.75), t.base.a};
     }},
    {"Vignette", made<LumioVignetteFilter>([](auto& f) {
         f.setVignetteColor({1, 0, 0});
     }),
     [](const Texel& t) {
         // The weight rises smoothly from 0 within distance 0.3 of the centre to 1 beyond 0.75,
         // pulling the colour toward the red vignette colour. Alpha comes out 1.
         double p = smoothstepOf(0.3, 0.75, std::hypot(t.x - 0.5, t.y - 0.5));
         Colour out{mixOf(t.base.r, 1, p), mixOf(t.base.g, 0, p), mixOf(t.base.b, 0, p), 1};
         return out;
     }},
    {"Haze", made<LumioHazeFilter>([](auto& f) { f.setSlope(-0.1); }),
     [](const Texel& t) {
         // The haze amount falls with y at the given slope, and colour and alpha are both
         // stretched by (x − h)/(1 − h). At y = 0, h = 0.2, so a component of 0.6 becomes 0.5.
         double h = t.y * -0.1 + 0.2;
         Colour c = t.base.rgb([&](double x) { return (x - h) / (1 - h); });
         c.a = (t.base.a - h) / (1 - h);
         return c;
     }},
    {"LuminanceThreshold", made<LumioLuminanceThresholdFilter>([](auto& f) { f.setThreshold(0.45); }),
     [](const Texel& t) {
         // Luminance exactly at the threshold counts as white, and alpha is kept.
         double v = t.base.luminance() >= 0.45 ? 1 : 0;
         return Colour{v, v, v, t.base.a};
     }},
    {"Posterize", made<LumioPosterizeFilter>([](auto& f) { f.setColorLevels(4); }),
     [](const Texel& t) { return t.base.rgb([](double c) { return std::floor(c * 4 + 0.5) / 4; }); }},
    {"Monochrome", made<LumioMonochromeFilter>([](auto& f) { f.setIntensity(0.8); }),
     [](const Texel& t) {
         double l = t.base.luminance();
         // Each channel is the overlay of luminance with its own tone, blended in at intensity
         // 0.8; alpha is untouched.
         const double tint[] = {0.6, 0.45, 0.3};
         Colour c = t.base;
         for (int i = 0; i < 3; ++i)
             c[i] = mixOf(t.base[i], overlayTone(l, tint[i]), 0.8);
         return c;
     }},
    {"Opacity", made<LumioOpacityFilter>([](auto& f) { f.setOpacity(0.4); }),
     [](const Texel& t) {
         Colour c = t.base;
         // Only alpha is scaled by the opacity; the colour stays as it was.
         c.a *= 0.4;
         return c;
     }},
    {"HighlightShadow", made<LumioHighlightShadowFilter>([](auto& f) {
         f.setShadows(0.3);
         f.setHighlights(-0.25);
     }),
     [](const Texel& t) {
         double l = t.base.luminance();
         // Shadows lift only below mid luminance and highlights drop only above it, each scaled by
         // the squared distance from 0.5. For l = 0.25, 0.3 × 0.5² = 0.075 is added to every
         // channel.
         double change = l < 0.5 ? 0.3 * std::pow((0.5 - l) * 2, 2) : -0.25 * std::pow((l - 0.5) * 2, 2);
         return t.base.rgb([&](double c) { return c + change; });
     }},
    {"FalseColor", made<LumioFalseColorFilter>(),
     [](const Texel& t) {
         double l = t.base.luminance();
         // Luminance 0 maps to (0, 0, 0.5) and luminance 1 to (1, 0, 0); green is 0 throughout.
         return Colour{mixOf(0, 1, l), 0, mixOf(0.5, 0, l), t.base.a};
     }},
    {"RGB", made<LumioRGBFilter>([](auto& f) {
         f.setRed(0.5);
         f.setBlue(1.5);
     }),
     [](const Texel& t) {
         // The red and blue gains apply, and alpha is forced to 1 whatever the input.
         return Colour{t.base.r * 0.5, t.base.g, t.base.b * 1.5, 1};
     }},
    {"ChromaKey", made<LumioChromaKeyFilter>([](auto& f) { f.setColorToReplaceRed(0.5f, 0.5f, 0.2f); }),
     [](const Texel& t) {
         Colour c = t.base;
         // Colours within chroma distance 0.4 of the key become transparent and those beyond 0.5
         // stay opaque, with a smooth ramp between.
         c.a *= smoothstepOf(0.4, 0.5, chromaDistance(t.base, {0.5, 0.5, 0.2, 1}));
         return c;
     }},
};

}

// Runs one table entry through the fixture's comparison of the filter output with the reference
// formula.
TEST_P(LumioKernelTest, MatchesTheFormula) { expectKernelMatchesReference(GetParam()); }

// kernelCaseName builds each test's name from the entry's name.
INSTANTIATE_TEST_SUITE_P(Colour, LumioKernelTest, testing::ValuesIn(s_colourKernels), kernelCaseName);

TEST(LumioColourKernels, EdgeCasesOfTheirRules)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<LumioFilter>()> make;
        Rgba input;
        Rgba expected;
    };
    // With no setter, the posterize expectations fit steps of 0.1 with rounding: 38/255 ≈ 0.149
    // becomes 0.1 (byte 26) and alpha 38 does the same, while 13/255 ≈ 0.051 rounds up. The
    // threshold case needs the default threshold to be at or below 128/255, and mid grey is a tie
    // that the CGA filter settles as cyan.
    const Case cases[] = {
        {"posterize rounds alpha too", made<LumioPosterizeFilter>(), {12, 12, 38, 255}, {0, 0, 26, 255}},
        {"posterize 0.05 goes up", made<LumioPosterizeFilter>(), {13, 26, 38, 38}, {26, 26, 26, 26}},
        {"threshold reached is white",
         made<LumioLuminanceThresholdFilter>(),
         {128, 128, 128, 200},
         {255, 255, 255, 200}},
        {"RGB makes alpha 1", made<LumioRGBFilter>(), {10, 20, 30, 0}, {10, 20, 30, 255}},
        {"highlight-shadow defaults", made<LumioHighlightShadowFilter>(), {40, 128, 220, 255}, {40, 128, 220, 255}},
        {"CGA mid-grey ties to cyan", made<LumioCGAColorspaceFilter>(), {128, 128, 128, 255}, {85, 255, 255, 255}},
        {"CGA dark is black", made<LumioCGAColorspaceFilter>(), {30, 20, 40, 255}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        auto filter = c.make();
        // Pixel (1, 1) of the 4×4 frame is read, which is not on the border.
        auto source = std::make_shared<RawSource>(Pixels::filled(4, 4, c.input));
        source->addTarget(filter);
        source->push();
        EXPECT_TRUE(near(readFramebuffer(*filter).at(1, 1), c.expected)) << c.name;
    }
}

}
