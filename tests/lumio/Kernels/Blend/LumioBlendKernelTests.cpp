/*
 * Checks the blend kernels against CPU formulas. Each entry in the table pairs a filter factory,
 * sometimes with a setter applied, with a function that gives the expected colour of one base and
 * overlay texel; the parameterized LumioKernelTest runs every entry. The separable rules work on
 * (b, ba, o, oa), meaning base value, base alpha, overlay value and overlay alpha. The
 * non-separable rules build on the lum, setLum, sat and setSat helpers. Separate tests feed two
 * RawSource inputs (the overlay pushed, then the base) to check edge cases, the mask, and a
 * Poisson blend compared pass by pass with a CPU loop.
 */
#include "tests/lumio/Kernels/LumioKernelFixture.h"

#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAddBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioChromaKeyBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorBurnBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorDodgeBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDarkenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDifferenceBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDivideBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioExclusionBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioGlowingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioHardLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioHueBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLightenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLinearBurnBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLinearLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLuminosityBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMaskFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMultiplyBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioNormalBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioOverlayBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioPoissonBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSaturationBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioScreenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSoftLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSourceOverBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSubtractBlendFilter.h"

namespace lumioblendkerneltests {

namespace {

using Rule = std::function<double(double b, double ba, double o, double oa)>;

// A blend applied channel by channel, with the alpha the kernel gives.
std::function<Colour(const Texel&)> perChannel(Rule rule, std::function<double(const Texel&)> alpha)
{
    // The closure captures rule and alpha by value, so it stays usable after the arguments passed
    // to perChannel are gone.
    return [rule, alpha](const Texel& t) {
        Colour c;
        // Only r, g and b go through the rule. Alpha comes from its own function because several
        // kernels give an alpha that their colour formula would not.
        for (int i = 0; i < 3; ++i)
            c[i] = rule(t.base[i], t.base.a, t.overlay[i], t.overlay.a);
        c.a = alpha(t);
        return c;
    };
}
// The rule on all four channels.
std::function<Colour(const Texel&)> allFour(Rule rule)
{
    // Unlike perChannel, alpha is computed by the same rule, fed with alpha as both the channel
    // and its own alpha.
    return [rule](const Texel& t) {
        Colour c;
        for (int i = 0; i < 4; ++i)
            c[i] = rule(t.base[i], t.base.a, t.overlay[i], t.overlay.a);
        return c;
    };
}
// Output alpha is always 1, whatever the inputs.
double one(const Texel&) { return 1; }
double baseAlpha(const Texel& t) { return t.base.a; }
// The union of the two coverages; for example, alphas 0.5 and 0.5 give 0.5 + 0.5 - 0.25 = 0.75.
double jointAlpha(const Texel& t) { return t.overlay.a + t.base.a - t.overlay.a * t.base.a; }

// The branch depends on the base: the multiply form where 2b < ba, the screen form otherwise. For
// example, b 0.2, o 0.5, both alphas 1: 0.4 < 1, so the result is 2 * 0.5 * 0.2 = 0.2.
double overlayRule(double b, double ba, double o, double oa)
{
    return 2 * b < ba ? 2 * o * b + o * (1 - ba) + b * (1 - oa)
                      : oa * ba - 2 * (ba - b) * (oa - o) + o * (1 - ba) + b * (1 - oa);
}
double addRule(double b, double ba, double o, double oa)
{
    // When the alpha-weighted sum reaches oa * ba it is capped there, plus the parts each layer
    // leaves uncovered; below that it is a plain sum. With both alphas 1, 0.7 + 0.6 gives 1, while
    // 0.2 + 0.3 gives 0.5.
    return o * ba + b * oa >= oa * ba ? oa * ba + o * (1 - ba) + b * (1 - oa) : o + b;
}

using Rgb = std::array<double, 3>;
// The weights add up to 1, so a grey (v, v, v) has luminance v.
double lum(const Rgb& c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
Rgb setLum(Rgb c, double l)
{
    // The same shift d goes to every channel, which makes lum(c) exactly l before any clipping.
    double d = l - lum(c);
    for (double& x : c)
        x += d;
    double lc = lum(c);
    double n = std::min({c[0], c[1], c[2]});
    double m = std::max({c[0], c[1], c[2]});
    // Distances from lc are scaled so that the lowest channel lands on 0. Because lum is linear
    // and its weights add up to 1, the scaling leaves the luminance at lc.
    if (n < 0)
        for (double& x : c)
            x = lc + (x - lc) * lc / (lc - n);
    // Pulls the channels towards lc by (1 - lc) / (m - lc) when the highest channel is over 1; m
    // is the maximum taken before the step above.
    if (m > 1)
        for (double& x : c)
            x = lc + (x - lc) * (1 - lc) / (m - lc);
    return c;
}
// Saturation here is the spread between the highest and lowest channel.
double sat(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
// In each branch the largest channel becomes s, the smallest becomes 0, and the middle one keeps
// its relative place. When g and b tie at or above r, including any grey, the last branch gives
// black; cyan (0, 1, 1) is one such case.
Rgb setSat(Rgb c, double s)
{
    double& r = c[0];
    double& g = c[1];
    double& b = c[2];
    if (r > g && r > b) {
        if (g > b) {
            // For example, (0.8, 0.4, 0.2) with s 0.3 gives g = 0.2 * 0.3 / 0.6 = 0.1, b = 0 and r
            // = 0.3.
            g = (g - b) * s / (r - b);
            b = 0;
        } else {
            b = (b - g) * s / (r - g);
            g = 0;
        }
        r = s;
    } else if (r > g) {
        r = (r - g) * s / (b - g);
        b = s;
        g = 0;
    } else if (r > b) {
        r = (r - b) * s / (g - b);
        g = s;
        b = 0;
    } else if (g > b) {
        b = (b - r) * s / (g - r);
        g = s;
        r = 0;
    } else if (b > g) {
        g = (g - r) * s / (b - r);
        b = s;
        r = 0;
    } else {
        c = {0, 0, 0};
    }
    return c;
}
// b.rgb (1 - o.a) + f(b, o) o.a, base alpha.
std::function<Colour(const Texel&)> nonSeparable(std::function<Rgb(const Rgb&, const Rgb&)> f)
{
    // f sees only the rgb values. Its result is mixed into the base by the overlay's alpha, and
    // the alpha is left as the base's.
    return [f](const Texel& t) {
        Rgb b{t.base.r, t.base.g, t.base.b};
        Rgb o{t.overlay.r, t.overlay.g, t.overlay.b};
        Rgb m = f(b, o);
        Colour c;
        for (int i = 0; i < 3; ++i)
            c[i] = b[size_t(i)] * (1 - t.overlay.a) + m[size_t(i)] * t.overlay.a;
        c.a = t.base.a;
        return c;
    };
}

// Both colours go to a two-component chroma, made from red and blue minus a luma. Adding the same
// amount to r, g and b shifts the luma equally, so such a change does not alter the distance.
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

// Setter values used in a factory (the mix 0.3 and 0.8, the key colour 0.4, 0.5, 0.4) also appear
// in that entry's rule; change them together.
const KernelCase s_blendKernels[] = {
    {"Dissolve", made<LumioDissolveBlendFilter>([](auto& f) { f.setMix(0.3); }),
     allFour([](double b, double, double o, double) { return mixOf(b, o, 0.3); }), true},
    {"Multiply", made<LumioMultiplyBlendFilter>(),
     allFour([](double b, double ba, double o, double oa) { return o * b + o * (1 - ba) + b * (1 - oa); }), true},
    {"Overlay", made<LumioOverlayBlendFilter>(), perChannel(overlayRule, one), true},
    {"HardLight", made<LumioHardLightBlendFilter>(),
     perChannel(
         [](double b, double ba, double o, double oa) {
             // This is overlayRule with the test moved onto the overlay: the branch depends on 2o
             // < oa.
             return 2 * o < oa ? 2 * o * b + o * (1 - ba) + b * (1 - oa)
                               : oa * ba - 2 * (ba - b) * (oa - o) + o * (1 - ba) + b * (1 - oa);
         },
         one),
     true},
    {"SoftLight", made<LumioSoftLightBlendFilter>(), allFour([](double b, double ba, double o, double oa) {
         return b * (oa * (b / ba) + 2 * o * (1 - b / ba)) + o * (1 - ba) + b * (1 - oa);
     }),
     true},
    {"Screen", made<LumioScreenBlendFilter>(),
     allFour([](double b, double, double o, double) { return 1 - (1 - o) * (1 - b); }), true},
    {"Darken", made<LumioDarkenBlendFilter>(),
     perChannel([](double b, double ba, double o,
                   double oa) { return std::min(o * ba, b * oa) + o * (1 - ba) + b * (1 - oa); },
                one),
     true},
    {"Lighten", made<LumioLightenBlendFilter>(),
     allFour([](double b, double, double o, double) { return std::max(b, o); }), true},
    {"ColorBurn", made<LumioColorBurnBlendFilter>(),
     allFour([](double b, double, double o, double) { return 1 - (1 - b) / o; }), true},
    {"ColorDodge", made<LumioColorDodgeBlendFilter>(),
     perChannel(
         [](double b, double ba, double o, double oa) {
             double a = oa * ba;
             double r = o * (1 - ba) + b * (1 - oa);
             // oa is clamped to at least 0.01 before the division, and the result to at most 0.99,
             // so neither divisor can reach zero.
             double dodged = std::clamp(o / std::clamp(oa, 0.01, 1.0) * (oa >= 0 ? 1 : 0), 0.0, 0.99);
             double second = b * oa / (1 - dodged) + r;
             // Where the weighted sum is over the combined alpha, the result saturates to a plus
             // the uncovered parts.
             return o * ba + b * oa <= a ? second : a + r;
         },
         one),
     true},
    {"Difference", made<LumioDifferenceBlendFilter>(),
     perChannel([](double b, double, double o, double) { return std::abs(o - b); }, baseAlpha), true},
    {"Exclusion", made<LumioExclusionBlendFilter>(),
     perChannel([](double b, double ba, double o,
                   double oa) { return o * ba + b * oa - 2 * o * b + o * (1 - ba) + b * (1 - oa); },
                baseAlpha),
     true},
    {"Subtract", made<LumioSubtractBlendFilter>(),
     perChannel([](double b, double, double o, double) { return b - o; }, baseAlpha), true},
    {"AlphaBlend", made<LumioAlphaBlendFilter>([](auto& f) { f.setMix(0.8); }),
     perChannel([](double b, double, double o, double oa) { return mixOf(b, o, oa * 0.8); }, baseAlpha), true},
    {"SourceOver", made<LumioSourceOverBlendFilter>(),
     allFour([](double b, double, double o, double oa) { return mixOf(b, o, oa); }), true},
    {"Normal", made<LumioNormalBlendFilter>(),
     perChannel([](double b, double ba, double o, double oa) { return o + b * ba * (1 - oa); },
                [](const Texel& t) { return t.overlay.a + t.base.a * (1 - t.overlay.a); }),
     true},
    {"Add", made<LumioAddBlendFilter>(), perChannel(addRule, jointAlpha), true},
    {"Glowing", made<LumioGlowingFilter>(), perChannel(addRule, jointAlpha), true},
    {"Divide", made<LumioDivideBlendFilter>(),
     perChannel(
         [](double b, double ba, double o, double oa) {
             // A transparent overlay is caught before b / o is used. With oa 0 the result is o *
             // (1 - ba) + b, which is the base when o is 0.
             if (oa == 0 || b / o > ba / oa)
                 return oa * ba + o * (1 - ba) + b * (1 - oa);
             // Below the cap, the base is divided by the overlay, scaled by oa squared, plus the
             // uncovered parts.
             return b * oa * oa / o + o * (1 - ba) + b * (1 - oa);
         },
         jointAlpha),
     true},
    {"LinearBurn", made<LumioLinearBurnBlendFilter>(),
     perChannel([](double b, double, double o, double) { return std::clamp(b + o - 1, 0.0, 1.0); }, baseAlpha), true},
    {"LinearLightBlend", made<LumioLinearLightBlendFilter>(),
     perChannel([](double b, double, double o, double) { return std::clamp(b + 2 * o - 1, 0.0, 1.0); }, one), true},
    {"Color", made<LumioColorBlendFilter>(), nonSeparable([](const Rgb& b, const Rgb& o) { return setLum(o, lum(b)); }),
     true},
    {"Hue", made<LumioHueBlendFilter>(),
     nonSeparable([](const Rgb& b, const Rgb& o) { return setLum(setSat(o, sat(b)), lum(b)); }), true},
    {"Saturation", made<LumioSaturationBlendFilter>(),
     nonSeparable([](const Rgb& b, const Rgb& o) { return setLum(setSat(b, sat(o)), lum(b)); }), true},
    {"Luminosity", made<LumioLuminosityBlendFilter>(),
     nonSeparable([](const Rgb& b, const Rgb& o) { return setLum(b, lum(o)); }), true},
    {"ChromaKeyBlend", made<LumioChromaKeyBlendFilter>([](auto& f) { f.setColorToReplaceRed(0.4f, 0.5f, 0.4f); }),
     [](const Texel& t) {
         // k is 1 within a chroma distance of 0.4 from the key, 0 beyond 0.5, and smooth in
         // between. Near-key base texels therefore take the overlay on all four channels.
         double k = 1 - smoothstepOf(0.4, 0.5, chromaDistance(t.base, {0.4, 0.5, 0.4, 1}));
         Colour c;
         for (int i = 0; i < 4; ++i)
             c[i] = mixOf(t.base[i], t.overlay[i], k);
         return c;
     },
     true},
};

}

// Each table entry becomes its own test case, named by kernelCaseName.
INSTANTIATE_TEST_SUITE_P(Blend, LumioKernelTest, testing::ValuesIn(s_blendKernels), kernelCaseName);

TEST(LumioBlendKernels, EdgeCasesOfTheirRules)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<LumioFilter>()> make;
        Rgba base;
        Rgba overlay;
        Rgba expected;
    };
    // Each case fills two 4x4 sources with one colour. For example, alpha blend: (200 + 0) / 2 =
    // 100 and (100 + 200) / 2 = 150, with the base's alpha of 180 kept.
    const Case cases[] = {
        {"alpha blend of an opaque overlay averages",
         made<LumioAlphaBlendFilter>(),
         {200, 100, 0, 180},
         {0, 200, 100, 255},
         {100, 150, 50, 180}},
        {"a transparent overlay leaves the base",
         made<LumioAlphaBlendFilter>(),
         {200, 100, 0, 255},
         {0, 200, 100, 0},
         {200, 100, 0, 255}},
        {"linear burn of two mid-greys is black",
         made<LumioLinearBurnBlendFilter>(),
         {128, 128, 128, 255},
         {127, 127, 127, 255},
         {0, 0, 0, 255}},
        {"divide by a transparent overlay keeps the base",
         made<LumioDivideBlendFilter>(),
         {90, 60, 30, 255},
         {0, 0, 0, 0},
         {90, 60, 30, 255}},
        // SetSat of cyan is black; SetLum then gives the base's luminance 0.3 * 0.8 in every channel.
        {"hue blend with cyan keeps only the base's luminance",
         made<LumioHueBlendFilter>(),
         {204, 0, 0, 255},
         {0, 255, 255, 255},
         {61, 61, 61, 255}},
    };
    for (const Case& c : cases) {
        auto filter = c.make();
        auto base = std::make_shared<RawSource>(Pixels::filled(4, 4, c.base));
        auto overlay = std::make_shared<RawSource>(Pixels::filled(4, 4, c.overlay));
        base->addTarget(filter);
        overlay->addTarget(filter);
        // The overlay is pushed before the base, the same order as the other two-input tests here.
        // The read-back below comes after both pushes.
        overlay->push();
        base->push();
        // The inputs are uniform, so texel (1, 1) stands for the whole output.
        EXPECT_TRUE(near(readFramebuffer(*filter).at(1, 1), c.expected)) << c.name;
    }
}

TEST(LumioBlendKernels, TheMaskCutsTheBaseOutByTheOverlaysBrightness)
{
    struct Case {
        Rgba overlay;
        Rgba expected;
    };
    // A white overlay keeps the base as it is. A black one leaves transparent black.
    for (const Case& c : {Case{{255, 255, 255, 255}, {200, 100, 50, 255}}, Case{{0, 0, 0, 255}, {0, 0, 0, 0}}}) {
        auto mask = makeLumio<LumioMaskFilter>();
        auto base = std::make_shared<RawSource>(Pixels::filled(4, 4, {200, 100, 50, 255}));
        auto overlay = std::make_shared<RawSource>(Pixels::filled(4, 4, c.overlay));
        base->addTarget(mask);
        overlay->addTarget(mask);
        overlay->push();
        base->push();
        EXPECT_TRUE(near(readFramebuffer(*mask).at(1, 1), c.expected));
    }
}

namespace {

// The Poisson passes on the CPU: each pass works on the previous one's stored (8-bit) result.
Pixels poissonReference(const Pixels& base, const Pixels& overlay, int passes, double mix)
{
    // Each pass reads only current and writes into next, so texels updated within a pass do not
    // feed each other.
    Pixels current = base;
    for (int pass = 0; pass < passes; ++pass) {
        Pixels next = current;
        auto clamped = [](const Pixels& p, int x, int y) {
            // Edge texels repeat the nearest pixel inside the picture as their missing neighbours.
            return p.at(std::clamp(x, 0, p.width - 1), std::clamp(y, 0, p.height - 1));
        };
        for (int y = 0; y < base.height; ++y) {
            for (int x = 0; x < base.width; ++x) {
                Rgba b = current.at(x, y);
                Rgba o = overlay.at(x, y);
                Rgba out = b;
                for (size_t i = 0; i < 3; ++i) {
                    auto mean = [&](const Pixels& p) {
                        return (clamped(p, x - 1, y)[i] + clamped(p, x + 1, y)[i] + clamped(p, x, y - 1)[i]
                                + clamped(p, x, y + 1)[i])
                            / (4 * 255.0);
                    };
                    // Starts from the mean of the current neighbours and adds the overlay's own
                    // difference from its neighbour mean, which carries the overlay's detail into
                    // the result.
                    double guided = mean(current) + (o[i] / 255.0 - mean(overlay));
                    // Weight towards the guided value is overlay alpha times mix. For example, an
                    // opaque overlay with mix 0.8 takes 80% of the guided value.
                    double value = mixOf(b[i] / 255.0, guided, o[3] / 255.0 * mix);
                    // Each pass is rounded to bytes before the next reads it, matching an 8-bit
                    // stored result.
                    out[i] = int(std::lround(std::clamp(value, 0.0, 1.0) * 255));
                }
                next.set(x, y, out);
            }
        }
        current = next;
    }
    return current;
}

}

// Each pass builds on the last, and both the targets and a read-back get the last pass's result.
TEST(LumioBlendKernels, PoissonDeliversItsLastPass)
{
    const Pixels base = kernelBasePicture();
    const Pixels overlay = kernelOverlayPicture();
    for (int passes : {1, 2, 3, 10}) {
        auto poisson = makeLumio<LumioPoissonBlendFilter>();
        poisson->setNumIterations(uint64_t(passes));
        poisson->setMix(0.8);
        // A plain downstream filter captures what the Poisson filter delivers to its targets.
        auto next = makeLumio<LumioFilter>();
        poisson->addTarget(next);
        auto baseSource = std::make_shared<RawSource>(base);
        auto overlaySource = std::make_shared<RawSource>(overlay);
        baseSource->addTarget(poisson);
        overlaySource->addTarget(poisson);
        overlaySource->push();
        baseSource->push();
        const Pixels expected = poissonReference(base, overlay, passes, 0.8);
        const Pixels readBack = readFramebuffer(*poisson);
        const Pixels delivered = readFramebuffer(*next);
        for (int y = 0; y < base.height; ++y) {
            for (int x = 0; x < base.width; ++x) {
                // Tolerance grows as 2 + passes / 4 (2 at one pass, 4 at ten), because rounding
                // differences build up from pass to pass.
                ASSERT_TRUE(near(readBack.at(x, y), expected.at(x, y), 2 + passes / 4))
                    << passes << " at " << x << ", " << y;
                // What the targets receive must equal the read-back exactly, so both come from the
                // last pass.
                ASSERT_TRUE(near(delivered.at(x, y), readBack.at(x, y), 0)) << passes << " at " << x << ", " << y;
            }
        }
    }
}

}
