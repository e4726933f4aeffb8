#include <cmath>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioAverageColor.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHoughTransformLineDetector.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioLuminosity.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioMotionDetector.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioNobleCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioParallelCoordinateLineTransformFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioShiTomasiFeatureDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioAverageLuminanceThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMosaicFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "tests/lumio/Kernels/LumioKernelReferences.h"

namespace lumioanalysiskerneltests {

namespace {

const Rgba s_black{0, 0, 0, 255};
const Rgba s_white{255, 255, 255, 255};

// The top half one colour, the bottom half the other.
Pixels twoTone(int size, Rgba top, Rgba bottom)
{
    Pixels pixels = Pixels::filled(size, size, top);
    for (int y = size / 2; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.set(x, y, bottom);
    return pixels;
}

// White on black: the rectangle from (x0, y0) up to, not including, (x1, y1).
Pixels whiteRectangle(int width, int height, int x0, int y0, int x1, int y1)
{
    Pixels pixels = Pixels::filled(width, height, s_black);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels.set(x, y, s_white);
    return pixels;
}

// Smooth ramps with a pattern, so that a mean taken from the wrong pixels shows.
Pixels rampPicture(int width, int height)
{
    return pictureOf(width, height, [&](int x, int y) {
        return Colour{double(x) / std::max(width - 1, 1), double(y) / std::max(height - 1, 1),
                      (x * 7 + y * 3) % 11 / 10.0, 0.5 + 0.5 * ((x + y) % 2)};
    });
}

// Keeps the (slope, intercept) of the lines the detector reports last in `lines`.
void recordLines(LumioHoughTransformLineDetector& detector, std::vector<std::pair<float, float>>& lines)
{
    detector.setLinesDetectedBlock([&lines](const GLfloat* found, unsigned count, const MediaTime&) {
        lines.clear();
        for (unsigned i = 0; i < count; ++i)
            lines.push_back({found[2 * i], found[2 * i + 1]});
    });
}

// Pushes the picture through `kernel` without reading its output back (a measuring filter may have none).
void measure(const std::shared_ptr<LumioOutput>& kernel, const Pixels& picture)
{
    auto source = std::make_shared<RawSource>(picture);
    source->addTarget(std::dynamic_pointer_cast<LumioInput>(kernel));
    source->push();
}

Colour meanOf(const Pixels& pixels)
{
    Colour sum{0, 0, 0, 0};
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            for (int i = 0; i < 4; ++i)
                sum[i] += pixels.at(x, y)[size_t(i)] / 255.0;
    const double count = double(pixels.width) * pixels.height;
    return {sum.r / count, sum.g / count, sum.b / count, sum.a / count};
}

// The middle row of a histogram: the count in each bin, per channel, as bytes.
std::vector<Rgba> binsOf(const std::shared_ptr<LumioHistogramFilter>& histogram, const Pixels& picture)
{
    const Pixels drawn = render(histogram, picture);
    std::vector<Rgba> bins;
    for (int x = 0; x < drawn.width; ++x)
        bins.push_back(drawn.at(x, 1));
    return bins;
}

}

// A 64 x 64 picture samples 256 pixels (every 16th): 128 from each half. Each adds 1/255 to its bin.
TEST(LumioAnalysisKernels, HistogramOfATwoTonePicture)
{
    const Pixels picture = twoTone(64, {200, 40, 90, 255}, {30, 180, 90, 255});
    // Luminance falls between bins: it goes to the nearest.
    const int lumTop = int(std::lround(0.2125 * 200 + 0.7154 * 40 + 0.0721 * 90));
    const int lumBottom = int(std::lround(0.2125 * 30 + 0.7154 * 180 + 0.0721 * 90));
    struct Case {
        LumioHistogramType type;
        std::vector<std::pair<int, Rgba>> lit;   // bin, counts; every other bin is 0
    };
    const Case cases[] = {
        {LumioHistogramRed, {{30, {128, 0, 0, 255}}, {200, {128, 0, 0, 255}}}},
        {LumioHistogramBlue, {{90, {0, 0, 255, 255}}}},
        {LumioHistogramRGB,
         {{30, {128, 0, 0, 255}},
          {40, {0, 128, 0, 255}},
          {90, {0, 0, 255, 255}},
          {180, {0, 128, 0, 255}},
          {200, {128, 0, 0, 255}}}},
        {LumioHistogramLuminance, {{lumTop, {128, 128, 128, 255}}, {lumBottom, {128, 128, 128, 255}}}},
    };
    for (const Case& c : cases) {
        const std::vector<Rgba> bins = binsOf(makeLumio<LumioHistogramFilter>(c.type), picture);
        ASSERT_EQ(bins.size(), 256u);
        for (int bin = 0; bin < 256; ++bin) {
            Rgba expected{0, 0, 0, 255};
            for (const auto& [litBin, counts] : c.lit)
                if (litBin == bin)
                    expected = counts;
            EXPECT_TRUE(near(bins[size_t(bin)], expected, 1)) << "type " << c.type << ", bin " << bin;
        }
    }
    // A uniform picture: all 256 samples in one bin, which saturates.
    const std::vector<Rgba> red =
        binsOf(makeLumio<LumioHistogramFilter>(LumioHistogramRed), Pixels::filled(64, 64, {255, 0, 0, 255}));
    EXPECT_TRUE(near(red[255], {255, 0, 0, 255}, 0));
    EXPECT_TRUE(near(red[0], {0, 0, 0, 255}, 0));
}

TEST(LumioAnalysisKernels, HistogramFollowsItsInputSizeAndDrawsAsBars)
{
    auto histogram = makeLumio<LumioHistogramFilter>(LumioHistogramRed);
    EXPECT_TRUE(near(binsOf(histogram, Pixels::filled(16, 16, {10, 0, 0, 255}))[10], {16, 0, 0, 255}, 0));
    EXPECT_TRUE(near(binsOf(histogram, Pixels::filled(64, 64, {10, 0, 0, 255}))[10], {255, 0, 0, 255}, 0))
        << "a larger input after a smaller one is read whole";

    // Half the samples in bin 200: a red bar over the lower half of the chart, the background above it.
    auto generator = makeLumio<LumioHistogramGenerator>();
    generator->setBackgroundColorRed(0, 0, 1, 1);
    generator->forceProcessingAtSize({256, 64});
    histogram->addTarget(generator);
    render(histogram, twoTone(64, {200, 0, 0, 255}, {0, 0, 0, 255}));
    const Pixels chart = readFramebuffer(*generator);
    EXPECT_TRUE(near(chart.at(200, 60), {255, 0, 0, 255})) << "the bar";
    EXPECT_TRUE(near(chart.at(200, 5), {0, 0, 255, 255})) << "above the bar";
    EXPECT_TRUE(near(chart.at(100, 60), {0, 0, 255, 255})) << "an empty bin";
}

// The three measures find the square's four corners, each within two texels; a flat picture has none.
TEST(LumioAnalysisKernels, CornersOfASquare)
{
    const std::function<std::shared_ptr<LumioHarrisCornerDetectionFilter>()> detectors[] = {
        [] { return makeLumio<LumioHarrisCornerDetectionFilter>(); },
        [] { return makeLumio<LumioNobleCornerDetectionFilter>(); },
        [] { return makeLumio<LumioShiTomasiFeatureDetectionFilter>(); },
    };
    const Point squareCorners[] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    for (size_t d = 0; d < std::size(detectors); ++d) {
        auto detector = detectors[d]();
        for (const Pixels& picture :
             {whiteRectangle(64, 64, 16, 16, 48, 48), Pixels::filled(64, 64, {90, 90, 90, 255})}) {
            std::vector<Point> corners;
            int reports = 0;
            detector->setCornersDetectedBlock([&](const GLfloat* points, unsigned count, const MediaTime&) {
                ++reports;
                corners.clear();
                for (unsigned i = 0; i < count; ++i)
                    corners.push_back({points[2 * i] * 64.0, points[2 * i + 1] * 64.0});
            });
            render(detector, picture);
            EXPECT_EQ(reports, 1) << d;
            const bool flat = picture.at(0, 0) == picture.at(32, 32);
            if (flat) {
                EXPECT_TRUE(corners.empty()) << d;
                continue;
            }
            EXPECT_EQ(corners.size(), 4u) << d;
            for (Point expected : squareCorners) {
                const bool found = std::any_of(corners.begin(), corners.end(), [&](Point p) {
                    return std::abs(p.x - expected.x) <= 2 && std::abs(p.y - expected.y) <= 2;
                });
                EXPECT_TRUE(found) << "detector " << d << " misses (" << expected.x << ", " << expected.y << ")";
            }
        }
    }
}

TEST(LumioAnalysisKernels, CornersAreCappedAt511AFrame)
{
    // 1024 separate dots, each a corner.
    auto detector = makeLumio<LumioHarrisCornerDetectionFilter>();
    unsigned reported = 0;
    detector->setCornersDetectedBlock([&](const GLfloat* points, unsigned count, const MediaTime&) {
        reported = count;
        for (unsigned i = 0; i < 2 * count; ++i)
            ASSERT_TRUE(points[i] >= 0 && points[i] < 1) << i;
    });
    render(detector, pictureOf(128, 128, [](int x, int y) {
               const double v = x % 4 == 1 && y % 4 == 1 ? 1 : 0;
               return Colour{v, v, v, 1};
           }));
    EXPECT_EQ(reported, LumioHarrisCornerDetectionFilter::kMaximumCorners);
}

// A vertical bar of columns 40..43 in 128: vertical lines (slope 100000) at its edges, x = 2 column / 128 - 1.
TEST(LumioAnalysisKernels, HoughLinesOfADrawnLine)
{
    auto detector = makeLumio<LumioHoughTransformLineDetector>();
    std::vector<std::pair<float, float>> lines;
    recordLines(*detector, lines);
    render(detector, whiteRectangle(128, 128, 40, 0, 44, 128));
    int vertical = 0;
    for (auto [slope, intercept] : lines) {
        if (slope != 100000.0f)
            continue;
        ++vertical;
        EXPECT_NEAR(intercept, -0.34375, 0.07) << "beside the bar";
    }
    EXPECT_GE(vertical, 2) << "both edges";
    EXPECT_GT(vertical * 2, int(lines.size())) << "mostly the bar's lines";

    render(detector, Pixels::filled(128, 128, {90, 90, 90, 255}));
    EXPECT_TRUE(lines.empty()) << "a flat picture has none";
}

// A sloped bar along pixel row 32 + x / 2 of 128: in clip coordinates the line y = x / 2 through the centre (the
// rows run with the clip y).
TEST(LumioAnalysisKernels, HoughLinesOfASlopedLine)
{
    auto detector = makeLumio<LumioHoughTransformLineDetector>();
    std::vector<std::pair<float, float>> lines;
    recordLines(*detector, lines);
    render(detector, pictureOf(128, 128, [](int x, int y) {
               const double v = std::abs(y - (32 + x / 2.0)) < 2 ? 1 : 0;
               return Colour{v, v, v, 1};
           }));
    ASSERT_FALSE(lines.empty());
    int along = 0;
    for (auto [slope, intercept] : lines)
        if (std::abs(slope - 0.5f) < 0.1f && std::abs(intercept) < 0.1f)
            ++along;
    EXPECT_GT(along * 2, int(lines.size())) << testing::PrintToString(lines);
}

// Each second pixel of the input that is lit (here two of three) adds two segments in parallel-coordinate space,
// (-1, -y) to (0, x) to (1, y), each adding a step of brightness: brightest where the two points' segments cross.
TEST(LumioAnalysisKernels, ParallelCoordinateLinesOfEachLitPixelCrossWhereTheirLineIs)
{
    Pixels picture = Pixels::filled(16, 16, s_black);
    picture.set(4, 6, s_white);    // clip (-0.5, -0.25), pixel 100
    picture.set(10, 2, s_white);   // clip (0.25, -0.75), pixel 42
    picture.set(5, 6, s_white);    // pixel 101: an odd one, not read
    auto transform = makeLumio<LumioParallelCoordinateLineTransformFilter>();
    const Pixels out = render(transform, picture);
    EXPECT_EQ(transform->linePairsToRender(), 2u);
    // The brightest pixel around a point given in clip coordinates (a line's end may light either neighbour).
    auto at = [&](double clipX, double clipY) {
        const int cx = int((clipX + 1) / 2 * 16), cy = int((clipY + 1) / 2 * 16);
        int brightestAround = 0;
        for (int y = std::max(0, cy - 1); y <= std::min(15, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(15, cx + 1); ++x)
                brightestAround = std::max(brightestAround, out.at(x, y)[0]);
        return brightestAround;
    };
    int brightest = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            brightest = std::max(brightest, int(out.at(x, y)[0]));
    ASSERT_GT(brightest, 0);
    // The second segments cross at clip (0.6, -0.35): -0.5 + 0.25 t = 0.25 - t.
    int nearCrossing = 0;
    for (int y = 4; y <= 6; ++y)
        for (int x = 12; x <= 13; ++x)
            nearCrossing = std::max(nearCrossing, int(out.at(x, y)[0]));
    EXPECT_EQ(nearCrossing, brightest);
    EXPECT_GT(brightest, at(0, -0.5) * 3 / 2) << "one segment is dimmer than two crossing";
    EXPECT_GT(at(0, -0.5), 0) << "the first point's segments meet at (0, x)";
    EXPECT_GT(at(0, 0.25), 0) << "the second point's";
    EXPECT_EQ(out.at(1, 14)[0], 0) << "away from every segment";
}

TEST(LumioAnalysisKernels, AverageColourStagesFollowTheInput)
{
    struct Case {
        Size input;
        std::vector<Size> stages;
    };
    const Case cases[] = {
        {{256, 256}, {{64, 64}, {16, 16}, {4, 4}}},
        {{1920, 1080}, {{480, 270}, {120, 67}, {30, 16}, {7, 4}}},
        {{8, 8}, {{2, 2}}},
        {{7, 100}, {}},
        {{3, 1}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Size> stages = LumioAverageColor::stageSizesForInputSize(c.input);
        ASSERT_EQ(stages.size(), c.stages.size()) << c.input.width << " x " << c.input.height;
        for (size_t i = 0; i < stages.size(); ++i)
            EXPECT_EQ(stages[i], c.stages[i]) << c.input.width << " x " << c.input.height << ", stage " << i;
    }
}

// The reported means against the CPU's, through one filter of each kind whose input changes size from frame to
// frame: stages and read-back follow, and inputs too small for a stage are averaged whole instead of giving 0 / 0.
TEST(LumioAnalysisKernels, AverageColourAndLuminosityMatchTheCpuAtEverySize)
{
    auto average = makeLumio<LumioAverageColor>();
    auto luminosity = makeLumio<LumioLuminosity>();
    Colour reportedColour;
    double reportedLuminosity = -1;
    int colourReports = 0, luminosityReports = 0;
    average->setColorAverageProcessingFinishedBlock([&](double r, double g, double b, double a, const MediaTime&) {
        reportedColour = {r, g, b, a};
        ++colourReports;
    });
    luminosity->setLuminosityProcessingFinishedBlock([&](double value, const MediaTime&) {
        reportedLuminosity = value;
        ++luminosityReports;
    });
    const Size sizes[] = {{64, 64}, {1, 1}, {1, 2}, {3, 1}, {256, 256}, {16, 16}, {128, 32}, {7, 100}};
    for (Size size : sizes) {
        const Pixels picture = rampPicture(int(size.width), int(size.height));
        const Colour expected = meanOf(picture);
        measure(average, picture);
        measure(luminosity, picture);
        ASSERT_EQ(colourReports, luminosityReports);
        for (int i = 0; i < 4; ++i) {
            ASSERT_FALSE(std::isnan(reportedColour[i]));
            EXPECT_NEAR(reportedColour[i], expected[i], 3 / 255.0) << size.width << " x " << size.height << ", " << i;
        }
        ASSERT_FALSE(std::isnan(reportedLuminosity));
        EXPECT_NEAR(reportedLuminosity, expected.luminance(), 3 / 255.0) << size.width << " x " << size.height;
    }
    EXPECT_EQ(colourReports, int(std::size(sizes)));
}

TEST(LumioAnalysisKernels, AverageLuminanceThresholdSplitsAtTheFramesMean)
{
    // Mean luminance 0.5: the light half is at or above it, the dark half below.
    auto filter = makeLumio<LumioAverageLuminanceThresholdFilter>();
    const Pixels picture = twoTone(16, {230, 230, 230, 255}, {25, 25, 25, 255});
    Pixels drawn = render(filter, picture);
    EXPECT_TRUE(near(drawn.at(4, 2), s_white));
    EXPECT_TRUE(near(drawn.at(4, 13), s_black));
    filter->setThresholdMultiplier(2.0);
    render(filter, picture);
    drawn = render(filter, picture);
    EXPECT_TRUE(near(drawn.at(4, 2), s_black)) << "twice the mean is above the light half";
}

// A still frame, then the left half turning white: nothing moves at first, then half the picture, around (1/4, 1/2).
TEST(LumioAnalysisKernels, MotionDetectorOnTwoFrames)
{
    auto detector = makeLumio<LumioMotionDetector>();
    std::vector<std::pair<Point, double>> reports;
    detector->setMotionDetectionBlock([&](Point centroid, double intensity, const MediaTime&) {
        reports.push_back({centroid, intensity});
    });
    const Rgba grey{60, 60, 60, 255};
    Pixels halfWhite = Pixels::filled(64, 64, grey);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            halfWhite.set(x, y, s_white);
    auto still = std::make_shared<RawSource>(Pixels::filled(64, 64, grey));
    auto moved = std::make_shared<RawSource>(halfWhite);
    still->addTarget(detector);
    still->push(MediaTime::make(1, 30));
    still->removeAllTargets();
    moved->addTarget(detector);
    moved->push(MediaTime::make(2, 30));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].second, 0.0);
    EXPECT_NEAR(reports[1].second, 0.5, 0.02);
    EXPECT_NEAR(reports[1].first.x, 0.25, 0.03);
    EXPECT_NEAR(reports[1].first.y, 0.5, 0.03);
}

// The mosaic owns its tile set and the tile set reaches the mosaic only weakly: dropping the filter frees both.
TEST(LumioAnalysisKernels, MosaicAndItsTileSetGoTogether)
{
    std::weak_ptr<LumioMosaicFilter> weakMosaic;
    std::weak_ptr<LumioPicture> weakTileSet;
    {
        auto mosaic = makeLumio<LumioMosaicFilter>();
        mosaic->setTileSet("FilterImages/s0005/i0001.jpg");
        ASSERT_TRUE(mosaic->pic());
        weakMosaic = mosaic;
        weakTileSet = mosaic->pic();
        const Pixels drawn = render(mosaic, Pixels::filled(32, 32, {128, 128, 128, 255}));
        EXPECT_EQ(drawn.width, int(mosaic->pic()->outputImageSize().width)) << "the tile set is the first input";
        mosaic->setTileSet("FilterImages/no-such-tiles.jpg");
        EXPECT_EQ(mosaic->pic(), weakTileSet.lock()) << "a missing tile set keeps the one there was";
        mosaic->setDisplayTileSize({2, -1});
        EXPECT_EQ(mosaic->displayTileSize(), (Size{1, 0}));
    }
    onQueue([] {});
    EXPECT_TRUE(weakMosaic.expired());
    EXPECT_TRUE(weakTileSet.expired());
}

}
