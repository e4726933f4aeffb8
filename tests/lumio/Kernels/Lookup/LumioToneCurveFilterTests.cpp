/*
 * Checks how the tone curve filter turns control points into its lookup bytes and how curves are
 * read from ACV data. The byte array holds four bytes per input level, with red at offset 2. The
 * composite curve and each channel curve add their offsets from the identity, and the sum is
 * clamped to 0..255. Spline helpers are tested on their edge rules. LumioACVFile is given
 * hand-built bytes, and any malformed input must leave all four curves empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioACVFile.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiotonecurvefiltertests {

namespace {

using Points = LumioToneCurveFilter::ControlPoints;

uint8_t redByte(const LumioToneCurveFilter& filter, int level)
{
    // Level n's red value sits at byte 4n + 2.
    return filter.toneCurveByteArray()[size_t(level) * 4 + 2];
}

// A curve file: version, count, then per curve its points as (output, input) levels.
std::vector<uint8_t> curveFile(const std::vector<std::vector<std::pair<int, int>>>& curves, int declaredCount = -1)
{
    std::vector<uint8_t> bytes;
    // Writes a big-endian 16-bit value; negative values wrap through uint16_t.
    auto put = [&](int value) {
        bytes.push_back(uint8_t(uint16_t(value) >> 8));
        bytes.push_back(uint8_t(value & 0xff));
    };
    put(4);
    // A declaredCount that is not negative overrides the real count, which lets a test write a
    // header that claims more curves than follow.
    put(declaredCount < 0 ? int(curves.size()) : declaredCount);
    for (const auto& curve : curves) {
        put(int(curve.size()));
        for (auto [output, input] : curve) {
            put(output);
            put(input);
        }
    }
    return bytes;
}

}

TEST(LumioToneCurveFilter, IdentityPointsMakeAnIdentityTexture)
{
    auto filter = makeLumio<LumioToneCurveFilter>();
    for (int level = 0; level < 256; ++level) {
        ASSERT_EQ(redByte(*filter, level), level) << level;
        ASSERT_EQ(filter->toneCurveByteArray()[size_t(level) * 4], level) << level;
        // In the identity table, byte 3 of every level is 255.
        ASSERT_EQ(filter->toneCurveByteArray()[size_t(level) * 4 + 3], 255) << level;
    }
}

TEST(LumioToneCurveFilter, SplineEdgeRulesAreKept)
{
    // A full-range line: levels 0..254 from the spline, then the last control point.
    std::vector<Point> line = LumioToneCurveFilter::splineCurve({{0, 0}, {255, 255}});
    ASSERT_EQ(line.size(), 256u);
    EXPECT_EQ(line[254].x, 254);
    EXPECT_EQ(line[255].x, 255);

    // Starting at mid-level: zeros in front up to level 127 (which then appears twice), the tail to 255.
    LumioToneCurveFilter::PreparedCurve late = LumioToneCurveFilter::getPreparedSplineCurve({{0.5, 0.25}, {1, 1}});
    // Points in 0..1 are scaled to 0..255, so (0.5, 0.25) becomes (127.5, 63.75). The prepared
    // curve then has 257 entries.
    ASSERT_EQ(late.size(), 257u);
    std::vector<Point> spline = LumioToneCurveFilter::splineCurve({{127.5, 63.75}, {255, 255}});
    auto filter = makeLumio<LumioToneCurveFilter>();
    filter->setRGBControlPoints({{0.5, 0.25}, {1, 1}});
    for (int level = 0; level <= 127; ++level)
        EXPECT_EQ(redByte(*filter, level), 0) << level;
    for (int level = 128; level < 256; ++level)
        EXPECT_EQ(redByte(*filter, level), uint8_t(std::min(255.0, spline[size_t(level - 128)].y + 1))) << level;

    // Ending at mid-level: the tail fills the top with full output.
    filter->setRGBControlPoints({{0, 0}, {0.5, 1}});
    for (int level = 128; level < 256; ++level)
        EXPECT_EQ(redByte(*filter, level), 255) << level;

    // A single point gives no second derivatives, and no points give no prepared curve.
    EXPECT_TRUE(LumioToneCurveFilter::secondDerivative({{3, 3}}).empty());
    EXPECT_TRUE(LumioToneCurveFilter::getPreparedSplineCurve({}).empty());
}

TEST(LumioToneCurveFilter, CompositeAndChannelCurvesAddAsOffsets)
{
    auto filter = makeLumio<LumioToneCurveFilter>();
    // Straight lines through (100, 120) and (100, 110) with ends pinned, sampled where they pass level 100.
    const Points composite{{0, 0}, {100 / 255.0, 120 / 255.0}, {1, 1}};
    const Points red{{0, 0}, {100 / 255.0, 110 / 255.0}, {1, 1}};
    filter->setRgbCompositeControlPoints(composite);
    filter->setRedControlPoints(red);
    // At level 100, the composite adds +20 and the red curve +10, so red is 100 + 20 + 10 = 130.
    // The other two channels take only the composite, giving 120.
    EXPECT_EQ(redByte(*filter, 100), 130);
    EXPECT_EQ(filter->toneCurveByteArray()[100 * 4 + 1], 120);
    EXPECT_EQ(filter->toneCurveByteArray()[100 * 4], 120);

    filter->setRGBControlPoints({{0, 0}, {1, 1}});
    EXPECT_EQ(filter->rgbCompositeControlPoints(), composite) << "the composite stays";

    // Unsorted points make the same curve; offsets past the ends are clamped.
    EXPECT_EQ(LumioToneCurveFilter::getPreparedSplineCurve({{1, 1}, {0, 0}, {0.5, 0.7}}),
              LumioToneCurveFilter::getPreparedSplineCurve({{0, 0}, {0.5, 0.7}, {1, 1}}));
    filter->setRgbCompositeControlPoints({{0, 0.6}, {1, 1}});
    filter->setRGBControlPoints({{0, 0.6}, {1, 1}});
    // Each curve lifts level 250 far past 255, and the sum is clamped to 255.
    EXPECT_EQ(redByte(*filter, 250), 255);
    filter->setRgbCompositeControlPoints({{0, 0}, {1, 0.5}});
    filter->setRGBControlPoints({{0, 0}, {1, 0.1}});
    // Both curves pull level 10 down, and the sum is clamped to 0.
    EXPECT_EQ(redByte(*filter, 10), 0);
}

TEST(LumioToneCurveFilter, DrawsThroughTheCurves)
{
    auto filter = makeLumio<LumioToneCurveFilter>();
    filter->setRgbCompositeControlPoints({{0, 1}, {1, 0}});   // inverts every channel
    filter->setBlueControlPoints({{0, 0}, {1, 0}});           // and takes blue a further level down to the floor
    auto source = std::make_shared<RawSource>(Pixels::filled(4, 4, {30, 128, 220, 170}));
    source->addTarget(filter);
    source->push();
    // The inverted colours are 255 - 30 = 225 and 255 - 128 = 127. Blue's 35 plus the blue curve's
    // offset falls below zero and clamps to 0, and alpha 170 is unchanged.
    EXPECT_TRUE(near(readFramebuffer(*filter).at(1, 1), {225, 127, 0, 170}, 3));
}

TEST(LumioACVFile, ReadsTheFourCurvesOfAHandBuiltFile)
{
    const auto bytes = curveFile({{{0, 0}, {255, 255}},
                                  {{10, 0}, {128, 100}, {255, 255}},
                                  {{0, 0}, {200, 255}},
                                  {{0, 0}, {255, 255}},
                                  {{1, 1}}});
    LumioACVFile file(bytes, "hand-built");
    EXPECT_EQ(file.version(), 4);
    // Curves are read in the order composite, red, green, blue. The fifth curve is counted but
    // gives no channel.
    EXPECT_EQ(file.totalCurves(), 5);
    ASSERT_EQ(file.redCurvePoints().size(), 3u);
    // (input, output) pairs become (x, y) in single precision, widened.
    EXPECT_EQ(file.redCurvePoints()[1].x, double(100.0f * 0.003921569f));
    EXPECT_EQ(file.redCurvePoints()[1].y, double(128.0f * 0.003921569f));
    EXPECT_EQ(file.greenCurvePoints()[1].y, double(200.0f * 0.003921569f));
    EXPECT_EQ(file.rgbCompositeCurvePoints().size(), 2u);
    EXPECT_EQ(file.blueCurvePoints().size(), 2u);
}

TEST(LumioACVFile, RefusesShortAndHostileFiles)
{
    const auto good = curveFile({{{0, 0}, {255, 255}}, {{0, 0}}, {{0, 0}}, {{0, 0}}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only half there", {0, 4, 0}},
        {"fewer than four curves", curveFile({{{0, 0}}, {{0, 0}}, {{0, 0}}})},
        {"ends inside a record", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"a count far past the end", curveFile({{{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 0}}}, 30000)},
        {"a level outside 0..255", curveFile({{{0, 0}, {300, 255}}, {{0, 0}}, {{0, 0}}, {{0, 0}}})},
    };
    auto huge = curveFile({{{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 0}}});
    // Byte 4 is the high byte of the first curve's point count, which follows the version and
    // count words.
    huge[4] = 0x7f;   // the first curve claims 32767 points
    cases.push_back({"a point count far past the end", huge});
    for (const Case& c : cases) {
        LumioACVFile file(c.bytes, c.name);
        // Every rejected input must leave all four curves empty, not just the one that failed.
        EXPECT_TRUE(file.rgbCompositeCurvePoints().empty() && file.redCurvePoints().empty()
                    && file.greenCurvePoints().empty() && file.blueCurvePoints().empty())
            << c.name;
    }
    // A path that cannot be opened must also leave the curves empty.
    LumioACVFile missing(std::filesystem::path("/nonexistent/curves.acv"));
    EXPECT_TRUE(missing.rgbCompositeCurvePoints().empty());
}

}
