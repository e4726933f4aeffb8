/*
 * Checks Lumio kernels against reference formulas worked out on the CPU. Each entry of
 * s_geometricKernels pairs a filter, built with its settings, with a lambda that gives the
 * expected colour of one texel of the fixture's base picture, and the parameterised
 * LumioKernelTest suite renders and compares them. The remaining tests push a black-to-white step
 * edge or a flat picture through a single filter with renderFilter. They then compare the
 * framebuffer, mostly along row 4, with blur or edge arithmetic. A last group checks how filters
 * store parameters, clamp them to the input size, and hand frames on without drawing.
 */
#include "tests/lumio/Kernels/LumioKernelFixture.h"

#include <numbers>

#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioColorPackingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianSelectiveBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrayscaleFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHueFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioSepiaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioWhiteBalanceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCropFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioDuplicateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioFrameFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMirrorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSwirlFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioTransformFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLevelsFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioKuwaharaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSharpenFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSketchFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioToonFilter.h"

namespace lumiogeometrickerneltests {

namespace {

// Samples the fixture's base picture at texture coordinates, so the reference lambdas can read
// neighbours and remapped positions.
Colour at(double u, double v) { return sampleBase(u, v); }

// Converts to YIQ, keeps luma and chroma, and rotates the hue angle by subtracting adjust (in
// radians), then converts back. Alpha passes through.
Colour yiqHue(const Colour& c, double adjust)
{
    double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    double i = 0.595716 * c.r - 0.274453 * c.g - 0.321263 * c.b;
    double q = 0.211456 * c.r - 0.522591 * c.g + 0.31135 * c.b;
    double angle = std::atan2(q, i) - adjust;
    double chroma = std::hypot(i, q);
    i = chroma * std::cos(angle);
    q = chroma * std::sin(angle);
    return {y + 0.9563 * i + 0.6210 * q, y - 0.2721 * i - 0.6474 * q, y - 1.1070 * i + 1.7046 * q, c.a};
}

Colour whiteBalance(const Colour& c, double temperature, double tint)
{
    // The matrices column by column, as the shader gives them.
    double y = 0.299 * c.r + 0.596 * c.g + 0.212 * c.b;
    double i = 0.587 * c.r - 0.274 * c.g - 0.523 * c.b;
    double q = 0.114 * c.r - 0.322 * c.g + 0.311 * c.b;
    // Tint moves q by tint * 0.05226, and q is then held within ±0.5226. The tint of 0.2 used
    // below adds 0.010452.
    q = std::clamp(q + tint * 0.5226 * 0.1, -0.5226, 0.5226);
    Colour rgb{y + 1.0 * i + 1.0 * q, 0.956 * y - 0.272 * i - 1.105 * q, 0.621 * y - 0.647 * i + 1.702 * q, c.a};
    const double warm[] = {0.93, 0.54, 0.0};
    Colour out = rgb;
    for (int k = 0; k < 3; ++k) {
        // An overlay blend with the warm colour: below 0.5 it is the doubled product, otherwise a
        // doubled screen. For example, red 0.25 gives 2 * 0.25 * 0.93 = 0.465, and temperature
        // then mixes that in.
        double p = rgb[k] < 0.5 ? 2 * rgb[k] * warm[k] : 1 - 2 * (1 - rgb[k]) * (1 - warm[k]);
        out[k] = mixOf(rgb[k], p, temperature);
    }
    return out;
}

// One pixel step in texture coordinates for the eight-pixel-wide base picture that the crop test
// below measures.
const double texel = 1.0 / 8;

// Each row gives a test name, a factory that configures the filter, and the expected colour of a
// texel. The Hue, WhiteBalance and Swirl rows also pass two more fixture fields.
const KernelCase s_geometricKernels[] = {
    {"Grayscale", made<LumioGrayscaleFilter>(),
     [](const Texel& t) {
         double l = t.base.luminance();
         return Colour{l, l, l, t.base.a};
     }},
    {"Sepia", made<LumioSepiaFilter>(),
     [](const Texel& t) {
         const Colour& c = t.base;
         return Colour{0.3588 * c.r + 0.7044 * c.g + 0.1368 * c.b, 0.2990 * c.r + 0.5870 * c.g + 0.1140 * c.b,
                       0.2392 * c.r + 0.4696 * c.g + 0.0912 * c.b, c.a};
     }},
    {"Hue", made<LumioHueFilter>([](auto& f) { f.setHue(40); }),
     [](const Texel& t) { return yiqHue(t.base, 40 * std::numbers::pi / 180); }, false, 3},
    {"WhiteBalance", made<LumioWhiteBalanceFilter>([](auto& f) {
         f.setTemperature(6500);
         f.setTint(20);
     }),
     [](const Texel& t) { return whiteBalance(t.base, 1500 * 0.00006, 0.2); }, false, 3},
    {"Levels", made<LumioLevelsFilter>([](auto& f) {
         f.setMin(0.1f, 0.8f, 0.9f, 0.05f, 0.95f);
         f.setBlueMin(0, 2, 1);
     }),
     [](const Texel& t) {
         Colour c = t.base;
         for (int i = 0; i < 2; ++i)
             c[i] = mixOf(0.05, 0.95, std::pow(std::min(std::max(t.base[i] - 0.1, 0.0) / 0.8, 1.0), 1 / 0.8));
         // Blue's gamma of 2 turns into a square root, so 0.25 becomes 0.5.
         c.b = std::pow(t.base.b, 0.5);
         return c;
     }},
    {"ToonWithoutEdgesOnlyPosterises", made<LumioToonFilter>([](auto& f) { f.setThreshold(10); }),
     [](const Texel& t) { return t.base.rgb([](double c) { return std::floor(c * 10 + 0.5) / 10; }); }},
    {"Sharpen", made<LumioSharpenFilter>([](auto& f) { f.setSharpness(0.5); }),
     [](const Texel& t) {
         Colour l = at(t.x - texel, t.y), r = at(t.x + texel, t.y), u = at(t.x, t.y + texel), d = at(t.x, t.y - texel);
         Colour c = t.base;
         for (int i = 0; i < 3; ++i)
             c[i] = t.base[i] * 3 - 0.5 * (l[i] + r[i] + u[i] + d[i]);
         // Alpha comes from the neighbour one texel lower in y, not from the centre.
         c.a = d.a;
         return c;
     }},
    {"Pixellate", made<LumioPixellateFilter>([](auto& f) { f.setFractionalWidthOfAPixel(0.25); }),
     [](const Texel& t) { return at(t.x - std::fmod(t.x, 0.25) + 0.125, t.y - std::fmod(t.y, 0.25) + 0.125); }},
    {"Duplicate", made<LumioDuplicateFilter>(),
     [](const Texel& t) {
         const double step = 1.0 / 3;
         // Each third of the width shows the middle third of the picture. The middle band maps
         // onto itself, and x = 0.1 reads 0.1 + 1/3 ≈ 0.433.
         return at(t.x - std::floor(t.x / step) * step + 0.5 - step / 2, t.y);
     }},
    {"DuplicateDown", made<LumioDuplicateFilter>([](auto& f) {
         f.setCount(2);
         f.setLeft(false);
     }),
     [](const Texel& t) {
         const double step = 1.0 / 5;
         // These settings split the height into fifths, and each fifth shows the picture's centre
         // fifth.
         return at(t.x, t.y - std::floor(t.y / step) * step + 0.5 - step / 2);
     }},
    {"MirrorShowsTheLeftHalfAndItsImage", made<LumioMirrorFilter>(),
     [](const Texel& t) { return at(t.x < 0.5 ? t.x : 1 - t.x, t.y); }},
    {"Frame", made<LumioFrameFilter>(),
     [](const Texel& t) {
         // The 0.15 inset is tested first, so inside it the whole picture is squeezed into that
         // rectangle. The band between 0.075 and 0.15 shows a second copy squeezed into the larger
         // rectangle, and outside both the texel is unchanged.
         for (double z : {0.15, 0.075}) {
             if (t.x >= z && t.x <= 1 - z && t.y >= z && t.y <= 1 - z)
                 return at((t.x - z) / (1 - 2 * z), (t.y - z) / (1 - 2 * z));
         }
         return t.base;
     }},
    {"Swirl", made<LumioSwirlFilter>([](auto& f) {
         f.setCenter({0.4, 0.6});
     }),
     [](const Texel& t) {
         double x = t.x - 0.4, y = t.y - 0.6;
         double d = std::hypot(x, y);
         if (d < 0.5) {
             // With only the centre changed, the reference uses radius 0.5 and angle 8. The angle
             // falls off with the square of the distance: 8 radians at the centre, 2 at d = 0.25,
             // and 0 at the rim.
             double theta = std::pow((0.5 - d) / 0.5, 2) * 8;
             double nx = x * std::cos(theta) - y * std::sin(theta);
             y = x * std::sin(theta) + y * std::cos(theta);
             x = nx;
         }
         return at(x + 0.4, y + 0.6);
     },
     false, 4},
};

}

// Runs every row above through the fixture's LumioKernelTest, naming each test with
// kernelCaseName.
INSTANTIATE_TEST_SUITE_P(Geometric, LumioKernelTest, testing::ValuesIn(s_geometricKernels), kernelCaseName);

namespace {

// Black left of x = 16, white from it, in a 32 x 8 picture.
Pixels stepEdge()
{
    Pixels pixels = Pixels::filled(32, 8, {0, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 16; x < 32; ++x)
            pixels.set(x, y, {255, 255, 255, 255});
    return pixels;
}

double stepAt(double position)
{
    // Linear sampling with clamp-to-edge, where pixel i's centre sits at i + 0.5. Position 16.0
    // gives p = 15.5, so it halves pixels 15 and 16 to 0.5.
    const double p = std::clamp(position - 0.5, 0.0, 31.0);
    const int i = int(p);
    const double f = p - i;
    return mixOf(i >= 16 ? 1 : 0, i + 1 >= 16 ? 1 : 0, f);
}

Pixels renderFilter(const std::shared_ptr<LumioFilter>& filter, const Pixels& input)
{
    // Pushes one frame from a raw source into the filter and reads that filter's own framebuffer.
    // For this to work the filter must draw its output itself.
    auto source = std::make_shared<RawSource>(input);
    source->addTarget(filter);
    source->push();
    return readFramebuffer(*filter);
}

void expectRow(const Pixels& output, const std::function<double(int)>& expected, const char* what)
{
    for (int x = 0; x < output.width; ++x) {
        // Row 4 lies inside the 8-row step picture, which is the same on every row. The expected
        // grey is rounded to 8 bits and must be opaque.
        const int value = int(std::lround(expected(x) * 255));
        EXPECT_TRUE(near(output.at(x, 4), {value, value, value, 255})) << what << " at " << x;
    }
}

}

TEST(LumioBlurKernels, AStepEdgeBecomesARampOfTheBlursWidth)
{
    // The nine weights sum to 1. Because the step picture does not change vertically, the vertical
    // pass leaves it alone and a one-dimensional reference is enough.
    const double weights[] = {0.05, 0.09, 0.12, 0.15, 0.18, 0.15, 0.12, 0.09, 0.05};
    for (double size : {1.0, 2.0}) {
        auto blur = makeLumio<LumioGaussianBlurFilter>();
        blur->setBlurSize(size);
        expectRow(
            renderFilter(blur, stepEdge()),
            [&](int x) {
                double sum = 0;
                for (int k = -4; k <= 4; ++k)
                    sum += weights[k + 4] * stepAt(x + 0.5 + k * size);
                return sum;
            },
            size == 1 ? "gaussian 1" : "gaussian 2");
    }
    auto fast = makeLumio<LumioFastBlurFilter>();
    // Five linearly sampled taps whose weights also sum to 1.
    const double offsets[] = {0, -1.3846153846, 1.3846153846, -3.2307692308, 3.2307692308};
    const double fastWeights[] = {0.2270270270, 0.3162162162, 0.3162162162, 0.0702702703, 0.0702702703};
    auto fastRow = [&](const std::function<double(double)>& row, double x) {
        double sum = 0;
        for (int k = 0; k < 5; ++k)
            sum += fastWeights[k] * row(x + offsets[k]);
        return sum;
    };
    expectRow(
        renderFilter(fast, stepEdge()), [&](int x) { return fastRow(stepAt, x + 0.5); }, "fast");
    // A second pass blurs the first pass's (stored) result again.
    fast->setBlurPasses(2);
    std::vector<double> once(32);
    for (int x = 0; x < 32; ++x)
        once[size_t(x)] = std::round(fastRow(stepAt, x + 0.5) * 255) / 255;
    auto onceAt = [&](double position) {
        const double p = std::clamp(position - 0.5, 0.0, 31.0);
        const int i = int(p);
        // The neighbour index is held at 31 so the right edge clamps, just as stepAt does.
        return mixOf(once[size_t(i)], once[size_t(std::min(i + 1, 31))], p - i);
    };
    expectRow(
        renderFilter(fast, stepEdge()), [&](int x) { return fastRow(onceAt, x + 0.5); }, "fast twice");
}

TEST(LumioBlurKernels, TheSelectiveBlurKeepsItsCircleSharp)
{
    auto blur = makeLumio<LumioGaussianSelectiveBlurFilter>();
    Pixels input = Pixels::filled(64, 64, {0, 0, 0, 255});
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            input.set(x, y, {255, 255, 255, 255});
    auto source = std::make_shared<RawSource>(input);
    source->addTarget(blur);
    source->push();
    // The selective blur is a group, so its output is read from its terminal filter.
    const Pixels output = readFramebuffer(*std::dynamic_pointer_cast<LumioFilter>(blur->terminalFilter()));
    // The 64 × 64 picture has its edge between columns 31 and 32. Row 32 crosses the sharp centre,
    // and row 2 lies outside it.
    EXPECT_TRUE(near(output.at(31, 32), {0, 0, 0, 255})) << "inside the circle";
    EXPECT_TRUE(near(output.at(32, 32), {255, 255, 255, 255})) << "inside the circle";
    EXPECT_GT(output.at(31, 2)[0], 30) << "outside the circle the edge is blurred";
    EXPECT_LT(output.at(32, 2)[0], 225) << "outside the circle the edge is blurred";
}

TEST(LumioEdgeKernels, SobelFindsAStepEdgeAndSketchDrawsIt)
{
    auto sobel = makeLumio<LumioSobelEdgeDetectionFilter>();
    const Pixels edges = renderFilter(sobel, stepEdge());
    auto sketch = makeLumio<LumioSketchFilter>();
    const Pixels drawn = renderFilter(sketch, stepEdge());
    for (int x = 0; x < 32; ++x) {
        // The edge lights exactly the two columns on either side of the step. The sketch draws the
        // inverse: dark lines on white.
        const int expected = x == 15 || x == 16 ? 255 : 0;
        EXPECT_TRUE(near(edges.at(x, 4), {expected, expected, expected, 255})) << x;
        EXPECT_TRUE(near(drawn.at(x, 4), {255 - expected, 255 - expected, 255 - expected, 255})) << x;
    }
    sobel->setEdgeStrength(0.1);
    // 102 is 0.4 of 255.
    EXPECT_TRUE(near(renderFilter(sobel, stepEdge()).at(16, 4), {102, 102, 102, 255}))
        << "strength scales the magnitude";
}

TEST(LumioEdgeKernels, ToonBlackensEdgesAndKuwaharaKeepsFlatColour)
{
    auto toon = makeLumio<LumioToonFilter>();
    const Pixels toned = renderFilter(toon, stepEdge());
    // With the default threshold, both pixels beside the step turn black, while white well away
    // from the step stays white.
    EXPECT_TRUE(near(toned.at(15, 4), {0, 0, 0, 255}));
    EXPECT_TRUE(near(toned.at(16, 4), {0, 0, 0, 255}));
    EXPECT_TRUE(near(toned.at(24, 4), {255, 255, 255, 255}));

    auto kuwahara = makeLumio<LumioKuwaharaFilter>();
    // A flat colour comes through unchanged apart from alpha: the input alpha of 120 comes out as
    // 255.
    EXPECT_TRUE(near(renderFilter(kuwahara, Pixels::filled(8, 8, {90, 140, 30, 120})).at(3, 3), {90, 140, 30, 255}));
}

TEST(LumioColourKernels, HueIsStoredInRadians)
{
    auto hue = makeLumio<LumioHueFilter>();
    EXPECT_DOUBLE_EQ(hue->hue(), std::numbers::pi / 2) << "90 degrees by default";
    // Degrees go in and radians come out, and 450 wraps to a quarter turn while -90 keeps its
    // sign.
    hue->setHue(450);
    EXPECT_NEAR(hue->hue(), std::numbers::pi / 2, 1e-6);
    hue->setHue(-90);
    EXPECT_NEAR(hue->hue(), -std::numbers::pi / 2, 1e-6);
    auto balance = makeLumio<LumioWhiteBalanceFilter>();
    const Rgba colour{70, 140, 210, 255};
    // The default temperature leaves colours within 3 levels of their input.
    EXPECT_TRUE(near(renderFilter(balance, Pixels::filled(4, 4, colour)).at(1, 1), colour, 3)) << "5000 K is neutral";
}

TEST(LumioGeometryKernels, SizeRulesOfPixellateCropPackingAndTransform)
{
    auto pixellate = makeLumio<LumioPixellateFilter>();
    pixellate->setFractionalWidthOfAPixel(0.0001);
    // Before any input the width cannot go below 1/2048. After a 1080-wide frame, the floor
    // becomes one pixel of that width, 1/1080.
    EXPECT_DOUBLE_EQ(pixellate->fractionalWidthOfAPixel(), 1.0 / 2048) << "before any input";
    auto portrait = std::make_shared<RawSource>(1080, 1920);
    portrait->addTarget(pixellate);
    portrait->push();
    EXPECT_DOUBLE_EQ(pixellate->aspectRatio(), 1920.0 / 1080);
    pixellate->setFractionalWidthOfAPixel(0.0001);
    EXPECT_DOUBLE_EQ(pixellate->fractionalWidthOfAPixel(), 1.0 / 1080);

    const Pixels input = kernelBasePicture();
    auto crop = makeLumio<LumioCropFilter>();
    EXPECT_TRUE(crop->canPassFrame());
    // The region is given as origin then size in texture units, so on the 8 × 8 picture it keeps 4
    // × 2 pixels from (2, 4).
    crop->setCropRegion({0.25, 0.5, 0.5, 0.25});
    const Pixels cropped = renderFilter(crop, input);
    ASSERT_EQ(cropped.width, 4);
    ASSERT_EQ(cropped.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(near(cropped.at(x, y), input.at(x + 2, y + 4))) << x << ", " << y;

    auto packing = makeLumio<LumioColorPackingFilter>();
    const Pixels packed = renderFilter(packing, input);
    ASSERT_EQ(packed.width, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Each output pixel packs the red of a 2 × 2 input block into its four channels, so
            // the output is half as wide.
            const Rgba expected{input.at(2 * x, 2 * y)[0], input.at(2 * x + 1, 2 * y)[0], input.at(2 * x, 2 * y + 1)[0],
                                input.at(2 * x + 1, 2 * y + 1)[0]};
            EXPECT_TRUE(near(packed.at(x, y), expected)) << x << ", " << y;
        }
    }

    auto transform = makeLumio<LumioTransformFilter>();
    EXPECT_TRUE(transform->canPassFrame());
    EXPECT_TRUE(near(renderFilter(transform, input).at(5, 2), input.at(5, 2))) << "the identity draws the picture";
    transform->setAffineTransform(AffineTransform::scale(0.5, 0.5));
    // Only the identity transform lets a frame pass undrawn.
    EXPECT_FALSE(transform->canPassFrame());
    EXPECT_EQ(transform->affineTransform(), AffineTransform::scale(0.5, 0.5));
    const Pixels shrunk = renderFilter(transform, input);
    EXPECT_TRUE(near(shrunk.at(0, 0), {0, 0, 0, 0})) << "outside the shrunken picture";
    // Output pixel 3 sits at -0.125 in device space, so it shows the picture at -0.25, texture coordinate 0.375.
    const Colour inside = sampleLinear(input, 0.375, 0.375);
    EXPECT_TRUE(near(
        shrunk.at(3, 3),
        {int(std::lround(inside.r * 255)), int(std::lround(inside.g * 255)), int(std::lround(inside.b * 255)), 255}));
}

TEST(LumioGrayscaleFilter, HandsMonochromeInputOnUndrawn)
{
    auto grey = makeLumio<LumioGrayscaleFilter>();
    // With monochrome input, the grey filter forwards the source's texture and size to its target,
    // rendering nothing itself.
    grey->setCurrentlyReceivingMonochromeInput(true);
    auto target = std::make_shared<RecordingTarget>();
    grey->addTarget(target);
    auto source = std::make_shared<RawSource>(8, 4);
    source->addTarget(grey);
    source->push();
    ASSERT_EQ(target->m_frames.size(), 1u);
    EXPECT_EQ(target->m_texture.name(), source->textureForOutput());
    ASSERT_FALSE(target->m_sizes.empty());
    EXPECT_EQ(target->m_sizes.back(), (Size{8, 4}));
}

}
