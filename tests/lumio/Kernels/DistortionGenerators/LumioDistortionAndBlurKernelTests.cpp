/*
 * Checks blur and distortion kernels against reference formulas computed here from the fixture's
 * base picture. It then covers behaviour that a per-pixel formula cannot: adaptive thresholding,
 * the line, crosshair and solid-colour generators, the Voronoi filter with its consumer, aspect
 * ratios in distortions, and the low-pass loop. Separable blur references come from running a
 * one-axis sampler over the base picture and are cached by name in once(), so every texel of a
 * case reuses one picture.
 */
#include <cmath>
#include <map>

#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioMotionDetector.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBoxBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurPositionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioHighPassFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLowPassFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioMotionBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioTiltShiftFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioZoomBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioAdaptiveThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioBulgeDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCrosshairGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGlassSphereFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioHalftoneFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioJFAVoronoiFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioLineGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPerlinNoiseFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPinchDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellatePositionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolkaDotFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSolidColorGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSphereRefractionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioStretchDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiConsumerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioUnsharpMaskFilter.h"
#include "tests/lumio/Kernels/LumioKernelReferences.h"

namespace lumiodistortionandblurkerneltests {

namespace {

using Sampler = std::function<Colour(double)>;

// Sums weight × sample at each offset along the axis the sampler walks. The weights are not
// normalised here, so each caller's table sums to 1; the box blur, for example, uses five taps of
// 0.2.
Colour weighted(const Sampler& sampleAt, std::initializer_list<std::pair<double, double>> taps)
{
    Colour sum{0, 0, 0, 0};
    for (auto [offset, weight] : taps) {
        const Colour c = sampleAt(offset);
        for (int i = 0; i < 4; ++i)
            sum[i] += weight * c[i];
    }
    return sum;
}

// Single-component blurs are expected to copy red into all three colour channels, with alpha 1.
Colour redOnly(const Colour& c) { return {c.r, c.r, c.r, 1}; }

// A picture worked out once per name.
const Pixels& once(const std::string& name, const std::function<Pixels()>& make)
{
    // The static map lives for the whole test run, and std::map keeps references valid across
    // later inserts, so the references this returns stay usable.
    static std::map<std::string, Pixels> made;
    auto found = made.find(name);
    if (found == made.end())
        found = made.emplace(name, make()).first;
    return found->second;
}

Colour pixelOf(const Pixels& pixels, const Texel& t)
{
    // Truncation picks the pixel that contains a normalised coordinate; for example, x = 0.5625 on
    // width 8 is column 4.
    return colourAt(pixels, int(t.x * pixels.width), int(t.y * pixels.height));
}

const Pixels& gaussianOfBase(double blurSize)
{
    // std::to_string puts the blur size into the key, so sizes 1 and 2 are cached separately.
    return once("gaussian" + std::to_string(blurSize), [&] {
        return separable(kernelBasePicture(), [&](const Sampler& s) { return gaussianNineTaps(s, blurSize); });
    });
}

Colour nineTapsAlong(double dx, double dy, const Texel& t)
{
    // These are the weights for offsets 0 to ±4, and 0.18 + 2 × (0.15 + 0.12 + 0.09 + 0.05) = 1,
    // so a flat picture comes back unchanged.
    const double weights[] = {0.18, 0.15, 0.12, 0.09, 0.05};
    Colour sum{0, 0, 0, 0};
    for (int k = -4; k <= 4; ++k) {
        const Colour c = sampleBase(t.x + k * dx, t.y + k * dy);
        for (int i = 0; i < 4; ++i)
            sum[i] += weights[std::abs(k)] * c[i];
    }
    return sum;
}

// The box and single-component tables use fractional offsets such as ±1.5 and ±1.3846, which fall
// between texel centres.
const KernelCase s_blurKernels[] = {
    {"Box", made<LumioBoxBlurFilter>(),
     [](const Texel& t) {
         return pixelOf(once("box",
                             [] {
                                 return separable(kernelBasePicture(), [](const Sampler& s) {
                                     // Five equal weights at 0, ±1.5 and ±3.5 sum to 1.
                                     return weighted(s, {{0, 0.2}, {-1.5, 0.2}, {1.5, 0.2}, {-3.5, 0.2}, {3.5, 0.2}});
                                 });
                             }),
                        t);
     }},
    {"SingleComponentGaussian", made<LumioSingleComponentGaussianBlurFilter>(),
     [](const Texel& t) {
         return pixelOf(once("singleGaussian",
                             [] {
                                 return separable(kernelBasePicture(),
                                                  [](const Sampler& s) { return redOnly(gaussianNineTaps(s, 1)); });
                             }),
                        t);
     }},
    {"SingleComponentFast", made<LumioSingleComponentFastBlurFilter>(),
     [](const Texel& t) {
         return pixelOf(once("singleFast",
                             [] {
                                 return separable(kernelBasePicture(), [](const Sampler& s) {
                                     // The five weights sum to 1: 0.2270 + 2 × 0.3162 + 2 ×
                                     // 0.0703.
                                     return redOnly(weighted(s,
                                                             {{0, 0.2270270270},
                                                              {-1.3846153846, 0.3162162162},
                                                              {1.3846153846, 0.3162162162},
                                                              {-3.2307692308, 0.0702702703},
                                                              {3.2307692308, 0.0702702703}}));
                                 });
                             }),
                        t);
     }},
    {"PositionBlurOfRadiusZeroIsTheIdentity",
     made<LumioGaussianBlurPositionFilter>([](auto& f) { f.setBlurRadius(0); }), [](const Texel& t) { return t.base; }},
    {"PositionBlurInsideItsCircle", made<LumioGaussianBlurPositionFilter>([](auto& f) { f.setBlurRadius(2); }),
     [](const Texel& t) { return pixelOf(gaussianOfBase(1), t); }},
    {"MotionAlongTheWidth", made<LumioMotionBlurFilter>(), [](const Texel& t) { return nineTapsAlong(2.5 / 8, 0, t); }},
    {"MotionAtNinetyDegreesGoesDown", made<LumioMotionBlurFilter>([](auto& f) { f.setBlurAngle(90); }),
     [](const Texel& t) { return nineTapsAlong(std::cos(std::numbers::pi / 2) * 2.5 / 8, 2.5 / 8, t); }},
    {"Zoom", made<LumioZoomBlurFilter>([](auto& f) {
         // Taps step from each texel toward the blur centre by 0.04 × its offset from that centre,
         // so there is no blur at the centre and the blur grows with distance.
         f.setBlurSize(4);
         f.setBlurCenter({0.3, 0.6});
     }),
     [](const Texel& t) { return nineTapsAlong((0.3 - t.x) * 0.04, (0.6 - t.y) * 0.04, t); }},
    {"UnsharpMask", madeGroup<LumioUnsharpMaskFilter>([](auto& f) { f.setIntensity(2); }),
     [](const Texel& t) {
         // Intensity 2 gives 2 × sharp − blurred in each colour channel; alpha is the input's.
         const Colour blurred = pixelOf(gaussianOfBase(1), t);
         return Colour{2 * t.base.r - blurred.r, 2 * t.base.g - blurred.g, 2 * t.base.b - blurred.b, t.base.a};
     }},
    {"UnsharpMaskOfOneIsTheIdentity", madeGroup<LumioUnsharpMaskFilter>(), [](const Texel& t) { return t.base; }},
    {"TiltShift", madeGroup<LumioTiltShiftFilter>(),
     [](const Texel& t) {
         const Colour blurred = pixelOf(gaussianOfBase(2), t);
         // The blur weight is 1 near the top (y ≤ 0.2) and bottom (y ≥ 0.8) and 0 in the band from
         // 0.4 to 0.6. At y = 0.3 it is 1 − 0.5 = 0.5.
         const double b = 1 - smoothstepOf(0.2, 0.4, t.y) + smoothstepOf(0.6, 0.8, t.y);
         Colour out;
         for (int i = 0; i < 4; ++i)
             out[i] = mixOf(t.base[i], blurred[i], b);
         return out;
     }},
};

// Reference for refraction through a sphere of the given radius at the centre. Outside the circle
// the result is transparent black. Inside, a normal is built from the offset and a height of
// radius × sqrt(1 − q²), and a ray pointing straight along −z is bent with ratio index.
Colour sphereAt(const Texel& t, double radius, double index)
{
    const double dx = t.x - 0.5, dy = t.y - 0.5;
    const double d = std::hypot(dx, dy);
    if (d > radius)
        return {0, 0, 0, 0};
    const double q = d / radius;
    // max stops rounding at d close to radius from pushing 1 − q² below 0 into sqrt.
    const double depth = radius * std::sqrt(std::max(1 - q * q, 0.0));
    const double length = std::sqrt(dx * dx + dy * dy + depth * depth);
    const double n[3] = {dx / length, dy / length, depth / length};
    // refract((0, 0, -1), n, eta)
    const double cosine = -n[2];
    // This is the refract term built from the normal's cosine; k < 0 means no ray is transmitted.
    const double k = 1 - index * index * (1 - cosine * cosine);
    if (k < 0)
        return sampleBase(0.5, 0.5).rgb([](double) { return 0.0; });
    // With the incoming ray (0, 0, −1), the refracted ray is index × I − factor × n, so its x and
    // y parts are just −factor times the normal's.
    const double factor = index * cosine + std::sqrt(k);
    const double rx = -factor * n[0], ry = -factor * n[1];
    // Ray components in −1..1 are mapped to texture coordinates in 0..1.
    return sampleBase((rx + 1) * 0.5, (ry + 1) * 0.5);
}

const KernelCase s_distortionKernels[] = {
    {"Bulge", made<LumioBulgeDistortionFilter>([](auto& f) {
         f.setCenter({0.4, 0.6});
         f.setRadius(0.5);
     }),
     [](const Texel& t) {
         // Inside radius 0.5 around (0.4, 0.6), the sample offset shrinks by f², where f = 1 −
         // (0.5 − d)/0.5 × 0.5. At d = 0.25, f = 0.75, so the offset shrinks to 0.5625 of itself
         // and the middle is magnified.
         const double d = std::hypot(t.x - 0.4, t.y - 0.6);
         if (d >= 0.5)
             return t.base;
         const double f = 1 - (0.5 - d) / 0.5 * 0.5;
         return sampleBase((t.x - 0.4) * f * f + 0.4, (t.y - 0.6) * f * f + 0.6);
     }},
    {"BulgeOfScaleZeroIsTheIdentity", made<LumioBulgeDistortionFilter>([](auto& f) { f.setScale(0); }),
     [](const Texel& t) { return t.base; }},
    {"Pinch", made<LumioPinchDistortionFilter>([](auto& f) { f.setRadius(0.4); }),
     [](const Texel& t) {
         const double d = std::hypot(t.x - 0.5, t.y - 0.5);
         if (d >= 0.4)
             return t.base;
         // Inside radius 0.4, the offset is scaled by f ≥ 1, so samples are read from further out.
         // At d = 0.2, f = 1.3.
         const double f = 1 + (0.5 - d) / 0.5 * 0.5;
         return sampleBase((t.x - 0.5) * f + 0.5, (t.y - 0.5) * f + 0.5);
     }},
    {"Stretch", made<LumioStretchDistortionFilter>(),
     [](const Texel& t) {
         auto stretch = [](double c) {
             // In centred coordinates n in −1..1, s = a/2 for a ≤ 0.25 and s = a from 0.5 outward,
             // with a smooth blend between. The edges stay put and the middle is stretched; a =
             // 0.2 reads from 0.1.
             const double n = 2 * c - 1, a = std::abs(n);
             const double s = 0.5 * a + 0.5 * smoothstepOf(0.25, 0.5, a) * a;
             return (n < 0 ? -s : s) / 2 + 0.5;
         };
         return sampleBase(stretch(t.x), stretch(t.y));
     }},
    {"PolarPixellate", made<LumioPolarPixellateFilter>([](auto& f) {
         f.setPixelSize({0.3, 0.5});
     }),
     [](const Texel& t) {
         const double nx = 2 * t.x - 1, ny = 2 * t.y - 1;
         // These are polar coordinates about the centre, in −1..1 space.
         double r = std::hypot(nx, ny), phi = std::atan2(ny, nx);
         // The modulo is floored, so negative angles also snap downward: −0.2 snaps to −0.5.
         auto mod = [](double a, double b) { return a - b * std::floor(a / b); };
         // The radius snaps to a multiple of 0.3, plus 0.03, so r = 0.7 becomes 0.63.
         r = r - mod(r, 0.3) + 0.03;
         phi = phi - mod(phi, 0.5);
         return sampleBase((r * std::cos(phi)) / 2 + 0.5, (r * std::sin(phi)) / 2 + 0.5);
     },
     false, 3},
    {"SphereRefraction", made<LumioSphereRefractionFilter>([](auto& f) { f.setRadius(0.4); }),
     [](const Texel& t) { return sphereAt(t, 0.4, 0.71); }, false, 3},
    {"PixellatePosition", made<LumioPixellatePositionFilter>([](auto& f) {
         f.setFractionalWidthOfAPixel(0.25);
         f.setRadius(0.3);
     }),
     [](const Texel& t) {
         // Beyond radius 0.3 from the centre the input passes unchanged. Inside, each 0.25 cell
         // takes the colour at its middle, so x = 0.4 reads 0.375.
         if (std::hypot(t.x - 0.5, t.y - 0.5) >= 0.3)
             return t.base;
         return sampleBase(t.x - std::fmod(t.x, 0.25) + 0.125, t.y - std::fmod(t.y, 0.25) + 0.125);
     }},
    {"PolkaDot", made<LumioPolkaDotFilter>([](auto& f) { f.setFractionalWidthOfAPixel(0.5); }),
     [](const Texel& t) {
         // Cells are 0.5 wide with centres at 0.25 and 0.75. A dot of radius 0.5 × 0.5 × 0.9 =
         // 0.225 takes the cell-centre colour, opaque, and the rest of the cell is opaque black.
         const double cx = t.x - std::fmod(t.x, 0.5) + 0.25, cy = t.y - std::fmod(t.y, 0.5) + 0.25;
         const bool inside = std::hypot(t.x - cx, t.y - cy) <= 0.5 * 0.5 * 0.9;
         const Colour c = sampleBase(cx, cy);
         return inside ? Colour{c.r, c.g, c.b, 1} : Colour{0, 0, 0, 1};
     }},
    {"Halftone", made<LumioHalftoneFilter>([](auto& f) { f.setFractionalWidthOfAPixel(0.5); }),
     [](const Texel& t) {
         const double cx = t.x - std::fmod(t.x, 0.5) + 0.25, cy = t.y - std::fmod(t.y, 0.5) + 0.25;
         // The dot grows as the cell gets darker: luminance 0.2 gives radius 0.2, and white gives
         // no dot. The dot is black and the rest of the cell white.
         const double radius = 0.25 * (1 - sampleBase(cx, cy).luminance());
         const double v = std::hypot(t.x - cx, t.y - cy) <= radius ? 0 : 1;
         return Colour{v, v, v, 1};
     }},
    {"PerlinNoiseIsFlatWithoutAColourRange", made<LumioPerlinNoiseFilter>([](auto& f) {
         f.setColorStart({0.2f, 0.4f, 0.6f, 1});
         f.setColorFinish({0.2f, 0.4f, 0.6f, 1});
     }),
     [](const Texel&) {
         // Equal start and finish colours leave the noise nothing to vary, so every texel is that
         // colour.
         return Colour{0.2, 0.4, 0.6, 1};
     }},
};

}

// Both tables reuse the one parameterized test under different suite prefixes.
INSTANTIATE_TEST_SUITE_P(Blur, LumioKernelTest, testing::ValuesIn(s_blurKernels), kernelCaseName);
INSTANTIATE_TEST_SUITE_P(Distortion, LumioKernelTest, testing::ValuesIn(s_distortionKernels), kernelCaseName);

TEST(LumioBlurKernels, AdaptiveThresholdKeepsADarkStrokeUnderUnevenLight)
{
    // The brightness ramps from 0.4 at the left to 0.85 at x = 15, with a single dark column of
    // 0.1 at x = 8. Only that stroke may come out black.
    const Pixels page = pictureOf(16, 8, [](int x, int) {
        const double v = x == 8 ? 0.1 : 0.4 + x * 0.03;
        return Colour{v, v, v, 1};
    });
    const Pixels output = render(makeLumio<LumioAdaptiveThresholdFilter>(), page);
    // Row 4 is read; every row of the picture is the same.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(output.at(x, 4)[0], x == 8 ? 0 : 255) << x;
}

TEST(LumioGeneratorKernels, TheLineGeneratorDrawsVerticalAndSlopedLinesAndNoMoreThanItHolds)
{
    auto lines = makeLumio<LumioLineGenerator>();
    // The size is forced to 16×16, and the expected pixel positions below depend on it.
    lines->forceProcessingAtSize({16, 16});
    auto target = std::make_shared<RecordingTarget>();
    lines->addTarget(target);
    // A vertical line through pixel column 8, then a flat one through row 12: the slope test is per line.
    const GLfloat twoLines[] = {10000, 0.0625f, 0, 0.5625f};
    lines->renderLinesFromArray(twoLines, 2, MediaTime::make(3, 30));
    Pixels drawn = readFramebuffer(*lines);
    // The target gets exactly one frame, stamped with the time that was passed in.
    ASSERT_EQ(target->m_frames.size(), 1u);
    EXPECT_EQ(target->m_frames[0].time, MediaTime::make(3, 30));
    // Line pixels have green 255 and red 0; pixels off the lines have alpha 0.
    EXPECT_EQ(drawn.at(8, 2)[1], 255) << "the vertical line";
    EXPECT_EQ(drawn.at(8, 2)[0], 0) << "in the line colour";
    EXPECT_EQ(drawn.at(3, 12)[1], 255) << "the flat line";
    EXPECT_EQ(drawn.at(3, 5)[3], 0) << "transparent elsewhere";

    // More lines than the buffer holds: the first 1024 are drawn, nothing is written past the buffer.
    std::vector<GLfloat> many(2 * 3000);
    for (size_t i = 0; i < 3000; ++i) {
        many[2 * i] = 10000;
        // −0.9375 maps to 0.5, column 0, and 0.9375 to 15.5, column 15. Only lines at column 0 are
        // among the first 1024.
        many[2 * i + 1] = i < 1024 ? -0.9375f : 0.9375f;
    }
    lines->renderLinesFromArray(many.data(), 3000, MediaTime::make(4, 30));
    drawn = readFramebuffer(*lines);
    // Column 0 is lit and column 15 dark, so the later lines were not drawn.
    EXPECT_EQ(drawn.at(0, 8)[1], 255);
    EXPECT_EQ(drawn.at(15, 8)[1], 0) << "lines past the 1024th are left out";
}

TEST(LumioGeneratorKernels, SolidColourDeliversOnceASizeIsKnown)
{
    auto solid = makeLumio<LumioSolidColorGenerator>();
    auto target = std::make_shared<RecordingTarget>();
    solid->addTarget(target);
    // Setting a colour before any size exists produces no frame.
    solid->setColorRed(1, 0, 0, 1);
    EXPECT_TRUE(target->m_frames.empty()) << "no size yet";
    // Forcing a size delivers the current colour at once, and each later colour change delivers
    // one more frame.
    solid->forceProcessingAtSize({4, 4});
    EXPECT_EQ(target->m_frames.size(), 1u);
    solid->setColorRed(0, 1, 0, 1);
    EXPECT_EQ(target->m_frames.size(), 2u);
    EXPECT_TRUE(near(readFramebuffer(*solid).at(2, 2), {0, 255, 0, 255}));
    auto late = std::make_shared<RecordingTarget>();
    // A target added after frames exist gets one frame at once, at the stored 4×4 size.
    solid->addTarget(late);
    EXPECT_EQ(late->m_frames.size(), 1u) << "a target added late gets the colour";
    ASSERT_FALSE(late->m_sizes.empty());
    EXPECT_EQ(late->m_sizes.back(), (Size{4, 4}));
}

namespace {

// Seeds encode their own pixel position: red = x / 256, green = y / 256 (sides up to 256).
Pixels seeds(int side, const std::vector<std::pair<int, int>>& points)
{
    // The picture is transparent black except at the seed pixels, which store their own x and y as
    // the red and green bytes.
    Pixels pixels = Pixels::filled(side, side, {0, 0, 0, 0});
    for (auto [x, y] : points)
        pixels.set(x, y, {x, y, 0, 255});
    return pixels;
}

}

TEST(LumioGeneratorKernels, TheVoronoiDiagramHandsOnItsLastPassForOddAndEvenPassCounts)
{
    for (int side : {8, 16}) {   // three passes after the first, then four
        auto voronoi = makeLumio<LumioJFAVoronoiFilter>();
        // Both filters get the same square size in pixels.
        voronoi->setSizeInPixels({double(side), double(side)});
        auto consumer = makeLumio<LumioVoronoiConsumerFilter>();
        consumer->setSizeInPixels({double(side), double(side)});
        // The decoded seed positions fall on pixel corners: a picture of four flat quarters reads cleanly there.
        const Pixels picture = pictureOf(side, side, [&](int x, int y) {
            return Colour{x < side / 2 ? 0.2 : 0.8, y < side / 2 ? 0.3 : 0.7, 0.5, 1};
        });
        auto pictureSource = std::make_shared<RawSource>(picture);
        // The consumer is a target of both the picture and the diagram; the picture is pushed
        // before the seeds.
        pictureSource->addTarget(consumer);
        voronoi->addTarget(consumer);
        const int far = side - 2;
        auto seedSource = std::make_shared<RawSource>(seeds(side, {{1, 1}, {far, far}}));
        seedSource->addTarget(voronoi);
        pictureSource->push();
        seedSource->push();
        // The pass count is log2 of the side: 3 for a side of 8 and 4 for 16.
        EXPECT_EQ(voronoi->numPasses(), uint64_t(std::log2(side)));
        const Pixels diagram = readFramebuffer(*voronoi);
        // (0, 2) is nearest the seed at (1, 1), so it holds that seed's coordinates. (side − 1,
        // side − 3) is nearest (far, far); on side 8, (7, 5) is √2 from (6, 6).
        EXPECT_EQ(diagram.at(0, 2), (Rgba{1, 1, 0, 255})) << side;
        EXPECT_EQ(diagram.at(side - 1, side - 3), (Rgba{far, far, 0, 255})) << side;
        const Pixels coloured = readFramebuffer(*consumer);
        // Each cell takes the picture's colour at its seed, so (2, 0), in the (1, 1) cell, gets
        // the top-left quarter's colour.
        EXPECT_TRUE(near(coloured.at(2, 0), picture.at(1, 1))) << side << ": the cell takes its seed's colour";
        EXPECT_TRUE(near(coloured.at(side - 1, side - 1), picture.at(far, far))) << side;
    }
    auto voronoi = makeLumio<LumioJFAVoronoiFilter>();
    // A 256×128 size is not square, yet the getter still reports it.
    voronoi->setSizeInPixels({256, 128});
    EXPECT_EQ(voronoi->sizeInPixels(), (Size{256, 128})) << "kept even when refused";
    // The filters above shared this one's program and left their size in it; with no size of its own it still
    // leaves the seeds as they are instead of flooding them at another filter's size.
    const Pixels lone = seeds(16, {{1, 1}, {14, 14}});
    // (5, 5) is transparent black in the seed picture, and the output must match it there.
    EXPECT_EQ(render(makeLumio<LumioJFAVoronoiFilter>(), lone).at(5, 5), lone.at(5, 5));
}

TEST(LumioDistortionKernels, CentresStayAndCirclesFollowTheInput)
{
    const Pixels input = kernelBasePicture();
    // At scale 3, only the centre pixel is expected to stay unchanged. 0.5625 is (4 + 0.5)/8, the
    // middle of pixel 4 when the side is 8.
    auto bulge = makeLumio<LumioBulgeDistortionFilter>();
    bulge->setScale(3);
    bulge->setCenter({0.5625, 0.5625});
    EXPECT_TRUE(near(render(bulge, input).at(4, 4), input.at(4, 4))) << "the centre pixel stays";
    // Pushing a 40×80 frame gives the bulge an aspect ratio of 80/40 = 2.
    auto portrait = std::make_shared<RawSource>(40, 80);
    portrait->addTarget(bulge);
    portrait->push();
    EXPECT_DOUBLE_EQ(bulge->aspectRatio(), 2.0);
    auto pinch = makeLumio<LumioPinchDistortionFilter>();
    // The same kind of push reaches the pinch, whose aspect ratio is expected to stay at 1.
    portrait->addTarget(pinch);
    portrait->push();
    EXPECT_DOUBLE_EQ(pinch->aspectRatio(), 1.0) << "the pinch keeps its aspect ratio";
    auto sphere = makeLumio<LumioGlassSphereFilter>();
    const Pixels glass = render(sphere, input);
    // Corner (0, 0) lies outside the sphere and comes out transparent, while the centre is opaque.
    EXPECT_TRUE(near(glass.at(0, 0), {0, 0, 0, 0})) << "transparent outside the sphere";
    EXPECT_EQ(glass.at(4, 4)[3], 255);
}

TEST(LumioGeneratorKernels, CrosshairsAreDrawnAtTheirPoints)
{
    auto crosshairs = makeLumio<LumioCrosshairGenerator>();
    crosshairs->forceProcessingAtSize({32, 32});
    // Normalised points 0.25 and 0.75 on 32 pixels are pixels 8 and 24.
    const GLfloat points[] = {0.25f, 0.25f, 0.75f, 0.75f};
    crosshairs->renderCrosshairsFromArray(points, 2, MediaTime::make(1, 30));
    const Pixels drawn = readFramebuffer(*crosshairs);
    int lit = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Only lit pixels (alpha not 0) are checked. Each must have red 0 and lie within 3
            // pixels of one of the two centres.
            if (drawn.at(x, y)[3] == 0)
                continue;
            ++lit;
            EXPECT_EQ(drawn.at(x, y)[0], 0) << "green crosses";
            EXPECT_TRUE((std::abs(x - 8) <= 3 && std::abs(y - 8) <= 3)
                        || (std::abs(x - 24) <= 3 && std::abs(y - 24) <= 3))
                << x << ", " << y;
        }
    }
    // Requiring at least 8 lit pixels rules out an empty or nearly empty drawing.
    EXPECT_GE(lit, 8) << "two crosses";
}

// The low pass filter's blend and buffer are each other's targets; the high pass and the motion detector hold one.
// Ending their processing goes round that loop once: the process survives and the stage after hears it once.
TEST(LumioBlurKernels, GraphsWithTheLowPassLoopEndProcessingOnceAndTearDown)
{
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<LumioFilterGroup>()>>> graphs = {
        {"low pass", [] { return makeLumio<LumioLowPassFilter>(); }},
        {"high pass", [] { return makeLumio<LumioHighPassFilter>(); }},
        {"motion detector", [] { return makeLumio<LumioMotionDetector>(); }},
    };
    for (const auto& [name, make] : graphs) {
        // The weak pointer lets the test see whether the group is freed when the scope ends,
        // despite its internal loop.
        std::weak_ptr<LumioFilterGroup> gone;
        {
            std::shared_ptr<LumioFilterGroup> group = make();
            gone = group;
            auto after = std::make_shared<RecordingTarget>();
            group->addTarget(after);
            auto source = std::make_shared<RawSource>(Pixels::filled(4, 4, {200, 100, 40, 255}));
            source->addTarget(group);
            // Removing the group from the source ends processing, and that must reach the stage
            // after exactly once.
            source->push(MediaTime::make(1, 30));
            source->removeTarget(group);
            EXPECT_EQ(after->m_endProcessingCount, 1) << name;

            // The bitmap is a 4×4 opaque white picture, every byte 255.
            Bitmap flat(4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    std::fill_n(flat.pixel(x, y), 4, uint8_t(255));
            // Filtering a picture through the group returns a picture of the same width and ends
            // processing once more.
            EXPECT_EQ(group->newCGImageByFilteringCGImage(Image(std::move(flat))).pixelWidth(), 4) << name;
            EXPECT_EQ(after->m_endProcessingCount, 2) << name << ": the picture taken away ends it once more";
        }
        // The group and its loop must be released once the last outside reference goes.
        EXPECT_TRUE(gone.expired()) << name;
    }
}

TEST(LumioBlurKernels, LowPassAveragesFramesAndHighPassFadesOnAStillScene)
{
    auto lowPass = makeLumio<LumioLowPassFilter>();
    auto source = std::make_shared<RawSource>(Pixels::filled(4, 4, {200, 100, 40, 255}));
    source->addTarget(lowPass);
    source->push(MediaTime::make(1, 30));
    // The first frame has no running average to mix with, so it comes out as it went in.
    EXPECT_TRUE(near(readFramebuffer(deliveringFilter(*lowPass)).at(1, 1), {200, 100, 40, 255}))
        << "the first frame passes through";
    auto dark = std::make_shared<RawSource>(Pixels::filled(4, 4, {0, 0, 0, 255}));
    source->removeAllTargets();
    dark->addTarget(lowPass);
    dark->push(MediaTime::make(2, 30));
    // Each frame is averaged half and half with the running value, so red goes 200 → 100 → 50.
    EXPECT_TRUE(near(readFramebuffer(deliveringFilter(*lowPass)).at(1, 1), {100, 50, 20, 255}))
        << "half the new frame, half the running average";
    dark->push(MediaTime::make(3, 30));
    EXPECT_TRUE(near(readFramebuffer(deliveringFilter(*lowPass)).at(1, 1), {50, 25, 10, 255}));

    auto highPass = makeLumio<LumioHighPassFilter>();
    auto still = std::make_shared<RawSource>(Pixels::filled(4, 4, {180, 90, 30, 255}));
    still->addTarget(highPass);
    // 256 is above any byte value, so the first frame always passes the check.
    int last = 256;
    for (int frame = 1; frame <= 4; ++frame) {
        still->push(MediaTime::make(frame, 30));
        const int red = readFramebuffer(deliveringFilter(*highPass)).at(1, 1)[0];
        // On an unchanging scene the red output never rises, and after four frames it is at most
        // 2.
        EXPECT_LE(red, last) << frame;
        last = red;
    }
    EXPECT_LE(last, 2) << "a still scene fades to black";
}

}
