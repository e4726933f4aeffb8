/*
 * Checks edge, stylise and neighbourhood kernels. The parameterised cases compute references from
 * the 3 x 3 neighbourhood of each base texel, from the cached luminance picture, or from a cached
 * two-pass separable picture, and the shared fixture compares them pixel by pixel. The direct
 * tests render small synthetic pictures: flat fills, a step, a dot, lines, squares and ridges.
 * These check edge placement, suppression ties and thresholds, hatch coverage and spacing limits,
 * morphology radii, Lanczos output size and taps, Canny, and the smooth toon group.
 */
#include <algorithm>
#include <cmath>

#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioCannyEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioPrewittEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdedNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioXYDerivativeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBilateralFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLanczosResamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioExtrudeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGridFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioHalftoneColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSpaceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/Lumio3x3ConvolutionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioClosingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioCrosshatchFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioEmbossFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioErosionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioGlowFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioLocalBinaryPatternFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMedianFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBClosingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBErosionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSketchFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSmoothToonFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioThresholdSketchFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioWeakPixelInclusionFilter.h"
#include "tests/lumio/Kernels/LumioKernelReferences.h"

namespace lumioneighbourhoodkerneltests {

namespace {

Colour grey(double value, double alpha = 1) { return {value, value, value, alpha}; }

// The eight neighbours' and the centre's colours, in reading order (top left first).
std::array<Colour, 9> nine(const Pixels& pixels, const Texel& t)
{
    // Index (dy + 1) * 3 + dx + 1 puts the centre at 4, top at 1, left at 3, right at 5 and bottom
    // at 7. Offsets past the edge read the clamped edge pixel.
    std::array<Colour, 9> around;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            around[size_t((dy + 1) * 3 + dx + 1)] = neighbour(pixels, t, dx, dy);
    return around;
}

// Sobel weights over one channel: horizontal edges in h, vertical ones in v.
std::pair<double, double> sobel(const std::array<Colour, 9>& n, int channel, double side = 2)
{
    auto c = [&](int i) { return n[size_t(i)][channel]; };
    // h is the bottom row minus the top row, and v is the right column minus the left, with side
    // weighting the middle of each. On the step picture at x = 7, the right column is white, so v
    // = 1 + 2 + 1 = 4 and the output saturates.
    const double h = -c(0) - side * c(1) - c(2) + c(6) + side * c(7) + c(8);
    const double v = -c(6) - side * c(3) - c(0) + c(8) + side * c(5) + c(2);
    return {h, v};
}

double edgeOfBase(const Texel& t)
{
    // Uses the red channel of the base picture, not its luminance.
    auto [h, v] = sobel(nine(kernelBasePicture(), t), 0);
    return std::hypot(h, v);
}

// Local maximum as the suppression kernels judge it: strictly above top, top left, left and bottom left, at least
// the others.
bool isLocalMaximum(const std::array<Colour, 9>& n)
{
    // Because the test is strict on one side and not on the other, only one pixel of a run of
    // equal values passes. In a horizontal run, that is the leftmost pixel, whose left neighbour
    // is lower.
    const double c = n[4].r;
    return c > n[1].r && c > n[0].r && c > n[3].r && c > n[6].r && c >= n[7].r && c >= n[8].r && c >= n[5].r
        && c >= n[2].r;
}

const Pixels& separableBase(const SeparablePass& pass)
{
    // Keyed by the pass object's address, so each pass is computed once per process and must
    // outlive the cache, as the global pass below does.
    static std::map<const void*, Pixels> cache;
    auto found = cache.find(&pass);
    if (found == cache.end())
        found = cache.emplace(&pass, separable(kernelBasePicture(), pass)).first;
    return found->second;
}

// The centre keeps weight 0.18. Each other tap's Gaussian weight is scaled by 1 - 8d, where d is
// its colour distance over all four channels, and is dropped once d reaches 1/8. For example, d =
// 0.05 keeps 60%. Dividing by total keeps the weights summing to 1.
const SeparablePass s_bilateralPass = [](const std::function<Colour(double)>& sampleAt) {
    const double weights[] = {0.05, 0.09, 0.12, 0.15, 0.18, 0.15, 0.12, 0.09, 0.05};
    const Colour centre = sampleAt(0);
    Colour sum{centre.r * 0.18, centre.g * 0.18, centre.b * 0.18, centre.a * 0.18};
    double total = 0.18;
    for (int k = -4; k <= 4; ++k) {
        if (k == 0)
            continue;
        // Taps are 0.25 texels apart, matching the blur size of 0.25 set on the filter.
        const Colour s = sampleAt(k * 0.25);
        double d = 0;
        for (int i = 0; i < 4; ++i)
            d += (s[i] - centre[i]) * (s[i] - centre[i]);
        const double weight = weights[k + 4] * (1 - std::min(std::sqrt(d) * 8, 1.0));
        total += weight;
        for (int i = 0; i < 4; ++i)
            sum[i] += weight * s[i];
    }
    for (int i = 0; i < 4; ++i)
        sum[i] /= total;
    return sum;
};

// Edge magnitude of red on the base; Sketch inverts it, and Glow scales the inverted base colour
// by it.
const KernelCase s_styliseKernels[] = {
    {"SobelEdge2", made<LumioSobelEdgeDetectionFilter2>(), [](const Texel& t) { return grey(edgeOfBase(t)); }},
    {"Sketch2", made<LumioSketchFilter2>(), [](const Texel& t) { return grey(1 - edgeOfBase(t)); }},
    {"Glow2", made<LumioGlowFilter2>(),
     [](const Texel& t) {
         const double e = edgeOfBase(t);
         return Colour{(1 - t.base.r) * e, (1 - t.base.g) * e, (1 - t.base.b) * e, 1};
     }},
    {"HalftoneColor", made<LumioHalftoneColorFilter>([](auto& f) { f.setFractionalWidthOfAPixel(0.5); }),
     [](const Texel& t) {
         // Cells are 0.5 wide in texture coordinates, and cx and cy are a cell's centre; t.x =
         // 0.0625 gives cx = 0.25. Each channel draws a dot of radius 0.25 * (1 - k), with white
         // outside and black inside, mixed 70% over the base.
         const double cx = t.x - std::fmod(t.x, 0.5) + 0.25, cy = t.y - std::fmod(t.y, 0.5) + 0.25;
         const Colour k = sampleBase(cx, cy);
         const double d = std::hypot(t.x - cx, t.y - cy);
         Colour out{0, 0, 0, 1};
         for (int i = 0; i < 3; ++i)
             out[i] = mixOf(t.base[i], d > 0.25 * (1 - k[i]) ? 1 : 0, 0.7);
         return out;
     }},
    {"GridOfThree", made<LumioGridFilter>(),
     [](const Texel& t) { return sampleBase(std::fmod(t.x * 3, 1.0), std::fmod(t.y * 3, 1.0)); }, false, 3},
    {"GridOfOneIsTheIdentity", made<LumioGridFilter>([](auto& f) { f.setCount(1); }),
     [](const Texel& t) { return t.base; }},
    {"SpaceEchoesOnce", made<LumioSpaceFilter>(),
     [](const Texel& t) {
         // The echo samples the picture scaled about its centre. For example, t.x = 0.0625 samples
         // at 0.1875, and the echo is mixed in at 0.4.
         const Colour echo = sampleBase((t.x + 0.2) / 1.4, (t.y + 0.2) / 1.4);
         return Colour{mixOf(t.base.r, echo.r, 0.4), mixOf(t.base.g, echo.g, 0.4), mixOf(t.base.b, echo.b, 0.4), 1};
     }},
    {"SpaceOfOneIsTheIdentity", made<LumioSpaceFilter>([](auto& f) { f.setCount(1); }),
     [](const Texel& t) { return t.base; }},
};

// Cases built from 3 x 3 neighbourhoods, the luminance picture or the separable bilateral picture.
// Bilateral allows 3 byte steps instead of 2.
const KernelCase s_neighbourhoodKernels[] = {
    {"ConvolutionIdentity", made<Lumio3x3ConvolutionFilter>(), [](const Texel& t) { return t.base; }},
    {"ConvolutionFirstRowIsTheTop", made<Lumio3x3ConvolutionFilter>([](auto& f) {
         // Index 1 is the top middle and index 8 the bottom right, so the first three values are
         // the row above.
         f.setConvolutionKernel({0, 1, 0, 0, 0, 0, 0, 0, 0.5});
     }),
     [](const Texel& t) {
         // On the top row the clamped neighbour above is the pixel itself.
         const Colour top = neighbour(kernelBasePicture(), t, 0, -1);
         const Colour bottomRight = neighbour(kernelBasePicture(), t, 1, 1);
         return Colour{top.r + bottomRight.r / 2, top.g + bottomRight.g / 2, top.b + bottomRight.b / 2, t.base.a};
     }},
    {"Emboss", made<LumioEmbossFilter>([](auto& f) { f.setIntensity(0.5); }),
     [](const Texel& t) {
         const auto n = nine(kernelBasePicture(), t);
         // These weights sum to 1, so a flat picture passes through unchanged, which the flat
         // emboss test checks.
         const double weights[] = {-1, -0.5, 0, -0.5, 1, 0.5, 0, 0.5, 1};
         Colour out{0, 0, 0, t.base.a};
         for (int k = 0; k < 9; ++k)
             for (int i = 0; i < 3; ++i)
                 out[i] += weights[k] * n[size_t(k)][i];
         return out;
     }},
    {"Median", made<LumioMedianFilter>(),
     [](const Texel& t) {
         const auto n = nine(kernelBasePicture(), t);
         Colour out{0, 0, 0, 1};
         for (int i = 0; i < 3; ++i) {
             std::array<double, 9> values;
             for (size_t k = 0; k < 9; ++k)
                 values[k] = n[k][i];
             // Puts the fifth smallest of the nine values at index 4, giving each channel's median
             // on its own.
             std::nth_element(values.begin(), values.begin() + 4, values.end());
             out[i] = values[4];
         }
         return out;
     }},
    {"LocalBinaryPattern", made<LumioLocalBinaryPatternFilter>(),
     [](const Texel& t) {
         const auto n = nine(kernelBasePicture(), t);
         // Bit weights by reading position: top left 4, top 2, top right 1, left 8, right 128, bottom left 16,
         // bottom 32, bottom right 64.
         const int bits[] = {4, 2, 1, 8, 0, 128, 16, 32, 64};
         // Ties count as set bits, and the bits sum to 255, so a flat picture gives white.
         int tally = 0;
         for (size_t k = 0; k < 9; ++k)
             if (k != 4 && n[k].r >= n[4].r)
                 tally += bits[k];
         return grey(tally / 255.0);
     }},
    {"NonMaximumSuppression", made<LumioNonMaximumSuppressionFilter>(),
     [](const Texel& t) {
         const auto n = nine(kernelBasePicture(), t);
         // Where it is a maximum, the centre's colour is kept with alpha 1.
         return isLocalMaximum(n) ? Colour{n[4].r, n[4].g, n[4].b, 1} : grey(0);
     }},
    {"DirectionalSobel", made<LumioDirectionalSobelEdgeDetectionFilter>(),
     [](const Texel& t) {
         // sobel returns {h, v}, so gy takes the change down the picture and gx the change across
         // it.
         auto [gy, gx] = sobel(nine(kernelBasePicture(), t), 0);
         const double length = std::hypot(gx, gy);
         auto round = [&](double c) {
             c = length > 0 ? c / length : 0;
             // The unit component snaps to 1 or -1 when its size is at least 0.382684, and to 0
             // otherwise. After packing as (c + 1) / 2, -1 is 0, 0 is 0.5 and 1 is 1.
             return (c > 0 ? 1 : c < 0 ? -1 : 0) * std::floor(std::abs(c) + 0.617316);
         };
         return Colour{length, (round(gx) + 1) / 2, (round(gy) + 1) / 2, 1};
     }},
    {"WeakPixelInclusion", made<LumioWeakPixelInclusionFilter>(),
     [](const Texel& t) {
         const auto n = nine(kernelBasePicture(), t);
         double sum = 0;
         for (const Colour& c : n)
             sum += c.r;
         // The sum over all nine pixels includes the centre, and the centre itself must be at
         // least 0.01.
         return grey(sum >= 1.5 && n[4].r >= 0.01 ? 1 : 0);
     }},
    {"Prewitt", made<LumioPrewittEdgeDetectionFilter>(),
     [](const Texel& t) {
         // Prewitt is the Sobel arrangement with a middle weight of 1, applied to the luminance
         // picture.
         auto [h, v] = sobel(nine(luminanceOfBase(), t), 0, 1);
         return grey(std::hypot(h, v));
     }},
    {"XYDerivative", made<LumioXYDerivativeFilter>(),
     [](const Texel& t) {
         auto [dy, dx] = sobel(nine(luminanceOfBase(), t), 0, 1);
         // Packs dx², dy² and dx·dy, with the last shifted by (value + 1) / 2.
         return Colour{dx * dx, dy * dy, (dx * dy + 1) / 2, 1};
     }},
    {"ThresholdEdge", made<LumioThresholdEdgeDetectionFilter>([](auto& f) { f.setThreshold(0.3); }),
     [](const Texel& t) {
         auto [h, v] = sobel(nine(luminanceOfBase(), t), 0);
         // A binary edge: white where the luminance Sobel magnitude reaches the 0.3 threshold.
         return grey(std::hypot(h, v) >= 0.3 ? 1 : 0);
     }},
    {"ThresholdSketch", made<LumioThresholdSketchFilter>([](auto& f) { f.setThreshold(0.7); }),
     [](const Texel& t) {
         auto [h, v] = sobel(nine(luminanceOfBase(), t), 0);
         // White where 1 minus the magnitude reaches 0.7, so flat areas are white and strong edges
         // black.
         return grey(1 - std::hypot(h, v) >= 0.7 ? 1 : 0);
     }},
    {"Crosshatch", made<LumioCrosshatchFilter>([](auto& f) {
         f.setCrossHatchSpacing(0.31);
         f.setLineWidth(0.11);
     }),
     [](const Texel& t) {
         const double l = t.base.luminance(), s = 0.31, w = 0.11;
         // A floor-based modulo stays non-negative when t.x - t.y is negative, where std::fmod
         // would keep the sign.
         auto mod = [](double a, double b) { return a - b * std::floor(a / b); };
         // Each lower luminance band adds one more hatch direction. Only luminance 1 escapes every
         // line, and below 0.3 all four directions draw.
         const bool black = (l < 1 && mod(t.x + t.y, s) <= w) || (l < 0.75 && mod(t.x - t.y, s) <= w)
             || (l < 0.5 && mod(t.x + t.y - s / 2, s) <= w) || (l < 0.3 && mod(t.x - t.y - s / 2, s) <= w);
         return grey(black ? 0 : 1);
     }},
    {"Bilateral", made<LumioBilateralFilter>([](auto& f) { f.setBlurSize(0.25); }),
     [](const Texel& t) { return colourAt(separableBase(s_bilateralPass), int(t.x * 8), int(t.y * 8)); }, false, 3},
    {"ErosionOfRed", made<LumioErosionFilter>(),
     [](const Texel& t) {
         double least = 1;
         // Takes the minimum red over the nine pixels, the centre included, and returns it as
         // grey.
         for (const Colour& c : nine(kernelBasePicture(), t))
             least = std::min(least, c.r);
         return grey(least);
     }},
    {"RGBDilation", made<LumioRGBDilationFilter>(),
     [](const Texel& t) {
         // Starts from 0 in all four channels, alpha included, so the maximum is also taken over
         // alpha.
         Colour most{0, 0, 0, 0};
         for (const Colour& c : nine(kernelBasePicture(), t))
             for (int i = 0; i < 4; ++i)
                 most[i] = std::max(most[i], c[i]);
         return most;
     }},
};

}

// The same parameterised test runs both tables, each under its own prefix.
INSTANTIATE_TEST_SUITE_P(Stylise, LumioKernelTest, testing::ValuesIn(s_styliseKernels), kernelCaseName);
INSTANTIATE_TEST_SUITE_P(Neighbourhood, LumioKernelTest, testing::ValuesIn(s_neighbourhoodKernels), kernelCaseName);

namespace {

// Black left of x = 8, white from it, in a 16 x 8 picture.
Pixels stepEdge()
{
    // Columns 7 and 8 are the only ones whose 3 x 3 window straddles the step.
    return pictureOf(16, 8, [](int x, int) { return grey(x >= 8 ? 1 : 0); });
}

// `colour` on a background of `background`, at the pixels `lit` picks.
Pixels drawn(int size, Rgba background, Rgba colour, const std::function<bool(int, int)>& lit)
{
    Pixels pixels = Pixels::filled(size, size, background);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (lit(x, y))
                pixels.set(x, y, colour);
    return pixels;
}

// Opaque white and black bytes for the synthetic pictures and expected values.
const Rgba s_white{255, 255, 255, 255};
const Rgba s_black{0, 0, 0, 255};

}

TEST(LumioStyliseKernels, EdgesOfAStepAndOfAFlatPicture)
{
    const std::shared_ptr<LumioOutput> kernels[] = {makeLumio<LumioSobelEdgeDetectionFilter2>(),
                                                    makeLumio<LumioSketchFilter2>(), makeLumio<LumioGlowFilter2>()};
    // Flat: black edges, a white sketch, no glow.
    const Rgba flat[] = {s_black, s_white, s_black};
    // A uniform picture has no gradient, so Sobel is 0, the sketch is 1 and the glow is 0.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(near(render(kernels[k], Pixels::filled(8, 8, {90, 90, 90, 255})).at(3, 3), flat[k])) << k;
    const Pixels edges = render(kernels[0], stepEdge());
    // At x = 7 and x = 8, v = 4 saturates to 255; every other column sees equal left and right
    // columns.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(edges.at(x, 4)[0], x == 7 || x == 8 ? 255 : 0) << x;
    // A zero size (target removed) keeps the step: the edge stays where it was.
    auto sobel = std::dynamic_pointer_cast<LumioInput>(kernels[0]);
    sobel->setInputSize({}, 0);
    auto source = std::make_shared<RawSource>(stepEdge());
    source->addTarget(sobel);
    source->push();
    // Reads through deliveringFilter because the kernels are held as LumioOutput.
    EXPECT_EQ(readFramebuffer(deliveringFilter(*kernels[0])).at(7, 4)[0], 255);

    auto extrude = makeLumio<LumioExtrudeFilter>();
    // Checks a pixel away from the edges, where any moved pixel still has the same colour.
    EXPECT_TRUE(near(render(extrude, Pixels::filled(8, 8, {30, 60, 90, 255})).at(5, 2), {30, 60, 90, 255}))
        << "moving pixels of one colour changes nothing";
    // Reads the default straight after construction.
    EXPECT_DOUBLE_EQ(makeLumio<LumioHalftoneColorFilter>()->fractionalWidthOfAPixel(), 0.01);
}

TEST(LumioNeighbourhoodKernels, SuppressionKeepsTheFirstOfARunAndThresholds)
{
    // A one-texel-high run of equal values on a darker background: only its leftmost pixel survives.
    Pixels run =
        drawn(8, {40, 40, 40, 255}, {200, 200, 200, 255}, [](int x, int y) { return y == 4 && x >= 2 && x <= 5; });
    // The run covers x = 2..5 on row 4. Pixels 3 to 5 have an equal left neighbour and fail the
    // strict test.
    const Pixels kept = render(makeLumio<LumioNonMaximumSuppressionFilter>(), run);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(kept.at(x, 4)[0], x == 2 ? 200 : 0) << x;
    auto thresholded = makeLumio<LumioThresholdedNonMaximumSuppressionFilter>();
    // Thresholding turns the kept pixel into 0 or 255 rather than keeping its value.
    EXPECT_EQ(render(thresholded, run).at(2, 4)[0], 0) << "200/255 is below 0.9";
    thresholded->setThreshold(0.5);
    EXPECT_EQ(render(thresholded, run).at(2, 4)[0], 255);

    // Magnitude in red, direction (1, 0) packed as (1, 0.5): a maximum along x fades in between the thresholds.
    auto directional = makeLumio<LumioDirectionalNonMaximumSuppressionFilter>();
    auto ridge = [](int centre) {
        // Every pixel carries the direction bytes; only column 3 gets a magnitude in red.
        Pixels pixels = Pixels::filled(8, 8, {0, 255, 128, 255});
        for (int y = 0; y < 8; ++y)
            pixels.set(3, y, {centre, 255, 128, 255});
        return pixels;
    };
    EXPECT_EQ(render(directional, ridge(200)).at(3, 4)[0], 255) << "above the upper threshold";
    EXPECT_EQ(render(directional, ridge(20)).at(3, 4)[0], 0) << "at most the lower threshold";
    // Column 2 has red 0, so it cannot pass the lower threshold.
    EXPECT_EQ(render(directional, ridge(200)).at(2, 4)[0], 0) << "beside the maximum";

    // All eight neighbours tie the centre, so every bit is set.
    EXPECT_TRUE(near(render(makeLumio<LumioLocalBinaryPatternFilter>(), Pixels::filled(4, 4, {9, 9, 9, 255})).at(1, 1),
                     s_white))
        << "every neighbour ties the centre";
    EXPECT_TRUE(
        near(render(makeLumio<LumioThresholdSketchFilter>(), Pixels::filled(4, 4, {9, 9, 9, 255})).at(1, 1), s_white));
}

TEST(LumioNeighbourhoodKernels, CrosshatchAndEmbossOnFlatPictures)
{
    auto hatch = makeLumio<LumioCrosshatchFilter>();
    // Luminance 1 fails every l < ... test, so no line is drawn.
    const Pixels white = render(hatch, Pixels::filled(64, 64, s_white));
    for (int x = 0; x < 64; ++x)
        EXPECT_TRUE(near(white.at(x, 10), s_white)) << x;
    const Pixels black = render(hatch, Pixels::filled(64, 64, s_black));
    int dark = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            dark += black.at(x, y)[0] == 0;
    // Black satisfies all four direction tests, so more than a quarter of the pixels must be dark.
    EXPECT_GT(dark, 64 * 64 / 4) << "all four hatch directions";
    hatch->setCrossHatchSpacing(0.0001);
    EXPECT_DOUBLE_EQ(hatch->crossHatchSpacing(), 1.0 / 2048) << "raised to 1/2048 without an input";
    // Pushing a 64 x 64 frame gives the filter an input size, which the next setter uses as the
    // lower limit of one texel.
    auto source = std::make_shared<RawSource>(64, 64);
    source->addTarget(hatch);
    source->push();
    hatch->setCrossHatchSpacing(0.001);
    EXPECT_DOUBLE_EQ(hatch->crossHatchSpacing(), 1.0 / 64) << "raised to a texel";

    auto emboss = makeLumio<LumioEmbossFilter>();
    // The emboss weights sum to 1, so a flat colour comes back unchanged.
    EXPECT_TRUE(near(render(emboss, Pixels::filled(8, 8, {90, 120, 150, 255})).at(4, 4), {90, 120, 150, 255}));
}

TEST(LumioNeighbourhoodKernels, MorphologyOnADotAndOnLines)
{
    // A single white pixel at the centre of a 9 x 9 black picture.
    const Pixels dot = drawn(9, s_black, s_white, [](int x, int y) { return x == 4 && y == 4; });
    const Pixels grown = render(makeLumio<LumioDilationFilter>(), dot);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(grown.at(x, y)[0], std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1 ? 255 : 0) << x << ", " << y;
    // With radius 3, (1, 7) is 3 texels from the centre on both axes and lights, while (0, 4) is 4
    // away and stays dark.
    const Pixels wider = render(makeLumio<LumioDilationFilter>(3u), dot);
    EXPECT_EQ(wider.at(1, 7)[0], 255);
    EXPECT_EQ(wider.at(0, 4)[0], 0);
    // Any window containing black erodes the lone dot away.
    EXPECT_EQ(render(makeLumio<LumioErosionFilter>(), dot).at(4, 4)[0], 0);

    // Radius 0 behaves as 1, radius 9 as 4.
    const Pixels square =
        drawn(16, s_black, s_white, [](int x, int y) { return x >= 3 && x <= 12 && y >= 3 && y <= 12; });
    // Counts lit pixels on row 8 of the 10-wide square at x = 3..12. Radius 1 trims one pixel from
    // each side, giving 8, and radius 4 trims four, giving 2.
    auto erodedWidth = [&](unsigned radius) {
        const Pixels eroded = render(makeLumio<LumioErosionFilter>(radius), square);
        int lit = 0;
        for (int x = 0; x < 16; ++x)
            lit += eroded.at(x, 8)[0] == 255;
        return lit;
    };
    EXPECT_EQ(erodedWidth(0), 8);
    EXPECT_EQ(erodedWidth(1), 8);
    EXPECT_EQ(erodedWidth(9), 2);

    // A one-texel bright line goes, a three-texel one stays.
    const Rgba background{40, 60, 80, 255};
    const Rgba bright{220, 200, 180, 255};
    // A one-wide bright line at x = 3 and a three-wide one at x = 8..10.
    const Pixels lines = drawn(16, background, bright, [](int x, int) { return x == 3 || (x >= 8 && x <= 10); });
    const Pixels eroded = render(makeLumio<LumioRGBErosionFilter>(), lines);
    // Erosion removes the one-wide line. Opening removes it too, but restores the three-wide line,
    // whose centre survives erosion.
    EXPECT_TRUE(near(eroded.at(3, 5), background));
    const Pixels opened = render(makeLumio<LumioRGBOpeningFilter>(), lines);
    EXPECT_TRUE(near(opened.at(3, 5), background));
    for (int x = 8; x <= 10; ++x)
        EXPECT_TRUE(near(opened.at(x, 5), bright)) << x;
    const Pixels closed = render(makeLumio<LumioClosingFilter>(),
                                 drawn(16, s_white, s_black, [](int x, int y) { return x == 5 && y == 5; }));
    EXPECT_EQ(closed.at(5, 5)[0], 255) << "a dark speck filled";
    EXPECT_EQ(render(makeLumio<LumioOpeningFilter>(), dot).at(4, 4)[0], 0) << "a bright speck removed";
    // Closing only grows bright areas and then shrinks them back, so the bright line's centre is
    // kept.
    EXPECT_TRUE(near(render(makeLumio<LumioRGBClosingFilter>(), lines).at(9, 5), bright));
}

TEST(LumioNeighbourhoodKernels, LanczosResamplesToTheForcedSize)
{
    auto lanczos = makeLumio<LumioLanczosResamplingFilter>();
    // The 16 x 8 input is resampled to half its size on each axis.
    lanczos->forceProcessingAtSize({8, 4});
    const Pixels input = pictureOf(16, 8, [](int x, int y) { return Colour{x / 15.0, y / 7.0, 0.5, 1}; });
    const Pixels output = render(lanczos, input);
    ASSERT_EQ(output.width, 8);
    ASSERT_EQ(output.height, 4);
    EXPECT_EQ(lanczos->originalImageSize(), (Size{16, 8}));
    // A linear ramp stays linear where the taps stay inside; the weights sum to one.
    const double weights[] = {0.38026, 0.27667, 0.08074, -0.02612, -0.02143};
    // Taps are k / size apart in texture coordinates, with size the input width of 16, so one tap
    // is one input texel.
    auto taps = [&](double position, int size, const std::function<double(double)>& at) {
        double sum = weights[0] * at(position);
        for (int k = 1; k <= 4; ++k)
            sum += weights[k] * (at(position - double(k) / size) + at(position + double(k) / size));
        return sum;
    };
    // 3.5 / 8 is the centre of output column 3. The taps reach ±0.25 and stay inside 0..1, so no
    // edge clamping changes the ramp.
    const double u = 3.5 / 8;
    const double expected = taps(u, 16, [&](double x) { return sampleLinear(input, x, 0.5).r; });
    EXPECT_NEAR(output.at(3, 2)[0], expected * 255, 3);
    // Blue is a constant 0.5, which rounds to 128.
    EXPECT_NEAR(output.at(3, 2)[2], 128, 2);
}

TEST(LumioNeighbourhoodKernels, CannyAndTheSmoothToonGroup)
{
    auto canny = makeLumio<LumioCannyEdgeDetectionFilter>();
    EXPECT_DOUBLE_EQ(canny->upperThreshold(), 0.4);
    EXPECT_DOUBLE_EQ(canny->lowerThreshold(), 0.1);
    // A 16 x 16 white square at 8..23 in a 32 x 32 black picture.
    const Pixels square =
        drawn(32, s_black, s_white, [](int x, int y) { return x >= 8 && x < 24 && y >= 8 && y < 24; });
    const Pixels edges = render(canny, square);
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (edges.at(x, y)[0] > 128) {
                ++lit;
                // Lit pixels must lie in a band two pixels wide on either side of the square's
                // border: inside 6..25 and outside 10..21.
                EXPECT_TRUE((x >= 6 && x <= 25 && (y >= 6 && y <= 25)) && !(x >= 10 && x <= 21 && y >= 10 && y <= 21))
                    << "an edge pixel away from the square's border at " << x << ", " << y;
            }
    // More than 32 lit pixels, so most of the outline is found.
    EXPECT_GT(lit, 32) << "the square's outline";
    // A flat grey picture has no gradient and gives no edge.
    EXPECT_EQ(render(canny, Pixels::filled(16, 16, {128, 128, 128, 255})).at(8, 8)[0], 0);

    auto toon = makeLumio<LumioSmoothToonFilter>();
    // Both getters are checked after this one setter: the texel width reads 0, and the blur size
    // reads 0.5.
    toon->setTexelWidth(0.5);
    EXPECT_EQ(toon->texelWidth(), 0);
    EXPECT_DOUBLE_EQ(toon->blurSize(), 0.5);
    EXPECT_DOUBLE_EQ(toon->quantizationLevels(), 10.0);
    // Far from the step, the black side stays black and the white side stays white through blur
    // and quantisation.
    EXPECT_EQ(render(toon, stepEdge()).at(2, 4)[0], 0);
    EXPECT_EQ(render(toon, stepEdge()).at(13, 4)[0], 255);
}

}
