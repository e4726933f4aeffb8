#include "src/Classes/Export/ImageTransforms.h"

#include "src/Classes/Export/VideoRecorder.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace imagetransformstests {

using exportfixture::markedBitmap;
using exportfixture::quarters;
using exportfixture::storedFor;

namespace {

// The colour at a point of an upright picture, as one letter (K for black, the empty band).
char colourAt(const Image& image, double fx, double fy)
{
    const Bitmap& b = **image.bitmap();
    const uint8_t* p = b.pixel(int(b.width * fx), int(b.height * fy));
    const bool r = p[0] > 128, g = p[1] > 128, bl = p[2] > 128;
    if (r && g && bl)
        return 'W';
    if (!r && !g && !bl)
        return 'K';
    return r ? 'R' : g ? 'G' : 'B';
}

}

TEST(ImageTransforms, HalfTurnTurnsTheStoredBitmapSoAnUpsideDownPhotoComesUpright)
{
    const Image upright(markedBitmap(40, 30));
    EXPECT_EQ(quarters(*ImageTransforms::imageRotatedByDegrees(upright, 180)), "WBGR");
    const Image down(storedFor(markedBitmap(40, 30), ImageOrientation::Down), ImageOrientation::Down);
    auto turned = ImageTransforms::imageRotatedByDegrees(down, 180);
    EXPECT_EQ(quarters(*turned), "RGBW");
    EXPECT_EQ(turned->size(), (Size{40, 30}));
    EXPECT_EQ(ImageTransforms::imageRotatedByDegrees(upright, 90)->size(), (Size{30, 40}));
}

TEST(ImageTransforms, ZoomIsACentredCropNotMirrored)
{
    // Zoomed 2x, the middle half fills the picture: each corner still shows its own quarter's colour.
    auto zoomed = ImageTransforms::imageByScalingByFactor(Image(markedBitmap(80, 60)), 2);
    EXPECT_EQ(zoomed->size(), (Size{80, 60}));
    EXPECT_EQ(quarters(*zoomed), "RGBW");
    EXPECT_EQ(colourAt(*zoomed, 0.01, 0.01), 'R');
    EXPECT_EQ(colourAt(*zoomed, 0.99, 0.99), 'W');
}

TEST(ImageTransforms, ProportionalScalingFillsLandscapeAndFitsPortraitCentred)
{
    struct Case {
        Size picture, target;
        std::string corners;   // the four corners, then left and right of the middle
    };
    const Case cases[] = {
        // A panorama into a landscape frame fills it, cut evenly left and right: the edges stay in their quarters.
        {{400, 100}, {64, 36}, "RGBWRG"},
        // A tall picture into a portrait frame fits inside, with even bands on both sides.
        {{100, 400}, {36, 64}, "KKKKRG"},
        // A same-shaped picture covers the frame exactly.
        {{128, 72}, {64, 36}, "RGBWRG"},
    };
    for (const Case& c : cases) {
        auto scaled = ImageTransforms::imageByScalingProportionallyToSize(
            Image(markedBitmap(int(c.picture.width), int(c.picture.height))), c.target);
        ASSERT_TRUE(scaled.ok());
        EXPECT_EQ(scaled->size(), c.target);
        const std::string seen{colourAt(*scaled, 0.02, 0.02), colourAt(*scaled, 0.98, 0.02),
                               colourAt(*scaled, 0.02, 0.98), colourAt(*scaled, 0.98, 0.98),
                               colourAt(*scaled, 0.35, 0.45), colourAt(*scaled, 0.65, 0.45)};
        EXPECT_EQ(seen, c.corners) << c.picture.width << "x" << c.picture.height;
    }
}

class MovieFrameTest : public ExportTest {};

// Every stored orientation gives an upright frame, stamped or not.
TEST_F(MovieFrameTest, EveryOrientationComesOutUprightWithAndWithoutTheStamp)
{
    for (int o = 0; o < 8; ++o) {
        const auto orientation = ImageOrientation(o);
        auto photo = addPhoto(160, 120, orientation);
        for (bool stamp : {false, true}) {
            auto frame = VideoRecorder::makeFrame(*photo, {480, 360}, 4, 0, stamp);
            ASSERT_TRUE(frame.ok());
            EXPECT_EQ(frame->size(), (Size{480, 360}));
            EXPECT_EQ(quarters(*frame), "RGBW") << "orientation " << o << (stamp ? " stamped" : "");
        }
    }
}

TEST_F(MovieFrameTest, TheStampMarksTheBottomLeftAndFourKFramesHaveNone)
{
    auto photo = addPhoto(160, 120);
    auto plain = VideoRecorder::makeFrame(*photo, {480, 360}, 4, 0, false);
    auto stamped = VideoRecorder::makeFrame(*photo, {480, 360}, 4, 0, true);
    const Bitmap& a = **plain->bitmap();
    const Bitmap& b = **stamped->bitmap();
    int changed = 0;
    for (int y = 300; y < 360; ++y)
        for (int x = 0; x < 240; ++x)
            changed += a.pixel(x, y)[0] != b.pixel(x, y)[0];
    EXPECT_GT(changed, 100);
    auto fourK = VideoRecorder::makeFrame(*photo, {3840, 2160}, 3, 0, true);
    EXPECT_EQ((*fourK->bitmap())->pixels,
              (*VideoRecorder::makeFrame(*photo, {3840, 2160}, 3, 0, false)->bitmap())->pixels);
}

// Each quarter of the stored bitmap by its code, upright at half the size; an unknown code gives the top left.
TEST(ImageTransforms, CropByTypeTakesAQuarterOfTheStoredBitmap)
{
    const Image upright(markedBitmap(40, 20));
    for (auto [type, colour] :
         std::initializer_list<std::pair<int, char>>{{0, 'R'}, {1, 'G'}, {2, 'B'}, {3, 'W'}, {7, 'R'}}) {
        Result<Image> part = ImageTransforms::cropByType(upright, type);
        ASSERT_TRUE(part.ok()) << type;
        EXPECT_EQ(part->size(), (Size{20, 10})) << type;
        EXPECT_EQ(colourAt(*part, 0.5, 0.5), colour) << type;
    }
    EXPECT_FALSE(ImageTransforms::imageAtRect(upright, {50, 50, 10, 10}).ok());
}

// Filling the target cuts the overflow evenly; stretching shows all of the picture in the new size; a quarter
// turn by radians matches the turn by degrees.
TEST(ImageTransforms, MinimumSizeFillsStretchingShowsAllAndRadiansTurnAsDegrees)
{
    const Image upright(markedBitmap(40, 20));
    Result<Image> filled = ImageTransforms::imageByScalingProportionallyToMinimumSize(upright, {20, 20});
    ASSERT_TRUE(filled.ok());
    EXPECT_EQ(filled->size(), (Size{20, 20}));
    EXPECT_EQ(colourAt(*filled, 0.1, 0.1), 'R');
    EXPECT_EQ(colourAt(*filled, 0.9, 0.9), 'W');
    Result<Image> stretched = ImageTransforms::imageByScalingToSize(upright, {10, 30});
    ASSERT_TRUE(stretched.ok());
    EXPECT_EQ(stretched->size(), (Size{10, 30}));
    EXPECT_EQ(quarters(*stretched), "RGBW");
    EXPECT_EQ(quarters(*ImageTransforms::imageRotatedByRadians(upright, std::numbers::pi / 2)),
              quarters(*ImageTransforms::imageRotatedByDegrees(upright, 90)));
}

}
