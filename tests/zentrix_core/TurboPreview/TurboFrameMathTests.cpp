/*
 * Tests the frame math used by the turbo preview. It covers finding the sub-session that holds a
 * frame and its image orientation, clamping a strip position to the frame range, and reading a
 * track's turn from its size and transform. It also covers the transforms that show a stored frame
 * upright and move a crop rectangle to the origin.
 */
#include "src/Classes/TurboPreview/TurboFrameMath.h"

#include <gtest/gtest.h>

namespace turboframemathtests {

TEST(TurboFrameMath, SubSessionLookupIsHalfOpenAndGivesTheOrientation)
{
    // The two sub-sessions cover frames [0, 100) and [100, 150). Frame 100 falls in the second
    // one, and 150 and -1 fall in neither.
    const std::vector<ZTSubSessionInfo> infos{{.orientation = 1, .index = 0, .location = 0, .length = 100},
                                              {.orientation = 3, .index = 1, .location = 100, .length = 50}};
    struct Case {
        int64_t frame;
        std::optional<int64_t> index;
        ImageOrientation orientation;
    };
    for (const auto& c : std::initializer_list<Case>{{0, 0, ImageOrientation::Up},
                                                     {99, 0, ImageOrientation::Up},
                                                     {100, 1, ImageOrientation::Left},
                                                     {149, 1, ImageOrientation::Left},
                                                     {150, std::nullopt, ImageOrientation::Up},
                                                     {-1, std::nullopt, ImageOrientation::Up}}) {
        // A frame outside every sub-session has no info, and no info gives Up.
        const auto info = turboframes::subSessionForFrame(infos, c.frame);
        EXPECT_EQ(info ? std::optional(info->index) : std::nullopt, c.index) << c.frame;
        EXPECT_EQ(turboframes::imageOrientationForSubSession(info), c.orientation) << c.frame;
    }
    struct Turn {
        int64_t orientation;
        ImageOrientation image;
    };
    // Codes 1 to 4 give Up, Down, Left and Right. Any other code, such as 7, falls back to Up.
    for (auto [orientation, image] : std::initializer_list<Turn>{{1, ImageOrientation::Up},
                                                                 {2, ImageOrientation::Down},
                                                                 {3, ImageOrientation::Left},
                                                                 {4, ImageOrientation::Right},
                                                                 {7, ImageOrientation::Up}})
        EXPECT_EQ(turboframes::imageOrientationForSubSession(ZTSubSessionInfo{.orientation = orientation}), image);
}

TEST(TurboFrameMath, StripPositionsAreClampedInsideTheFrames)
{
    struct Case {
        double x;
        int64_t count;
        int64_t expected;
    };
    // These cases fix the clamping: 1 of 300 frames is raised to 2, and 299.9 lands on 299. With
    // two frames, 1 stays 1.
    for (auto [x, count, expected] :
         std::initializer_list<Case>{{150, 300, 150}, {1, 300, 2}, {299.9, 300, 299}, {1, 2, 1}})
        EXPECT_EQ(turboframes::stripPosition(x, 300, count), expected) << x << " of " << count;
}

// A movie's turn from its track's size and transform, and the image orientation code it gives.
TEST(TurboFrameMath, VideoOrientationFromTheTracksTransform)
{
    const Size size{640, 480};
    struct Case {
        AffineTransform transform;
        int video;
        int image;
    };
    // For a 640 x 480 track, each transform is a turn that moves the frame back into place. In
    // every case the image code is one more than the video turn: 2 gives 3, 3 gives 4, 1 gives 2
    // and 0 gives 1.
    for (const Case& c : std::initializer_list<Case>{{AffineTransform::translation(640, 480), 2, 3},
                                                     {AffineTransform::identity(), 3, 4},
                                                     {AffineTransform::translation(0, 640), 1, 2},
                                                     {AffineTransform::translation(480, 0), 0, 1}}) {
        EXPECT_EQ(turboframes::videoOrientationOfTrack(size, c.transform), c.video)
            << c.transform.tx << "," << c.transform.ty;
        EXPECT_EQ(turboframes::imageOrientationCodeOfTrack(std::pair{size, c.transform}), c.image);
    }
    // With no track, the code is 3, the code of video turn 2.
    EXPECT_EQ(turboframes::imageOrientationCodeOfTrack(std::nullopt), 3);
}

// Each orientation code's turn shows the stored 64 x 48 frame upright with its corner at the origin; the crop
// then moves the chosen rectangle there.
TEST(TurboFrameMath, CropTransformTurnsUprightAndMovesTheRectangleToTheOrigin)
{
    const Size stored{64, 48};
    struct Case {
        int code;
        Rect upright;
        Point storedTopLeftShownAt;
    };
    // Codes 0 and 1 are quarter turns that swap to 48 x 64, while codes 2 and 3 keep 64 x 48. Code
    // 3 leaves the stored corner at the origin, and code 2 sends it to the far corner, as a half
    // turn does.
    for (const Case& c : std::initializer_list<Case>{{0, {0, 0, 48, 64}, {48, 0}},
                                                     {1, {0, 0, 48, 64}, {0, 64}},
                                                     {2, {0, 0, 64, 48}, {64, 48}},
                                                     {3, {0, 0, 64, 48}, {0, 0}}}) {
        SCOPED_TRACE(c.code);
        auto upright = turboframes::uprightTransform(c.code, stored);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->apply(Rect{{0, 0}, stored}), c.upright);
        EXPECT_EQ(upright->apply(Point{0, 0}), c.storedTopLeftShownAt);
        const Rect crop{10, 6, 20, 30};
        auto moved = turboframes::cropTransform(c.code, stored, crop);
        ASSERT_TRUE(moved);
        // The crop's origin, taken back into stored coordinates through the inverted upright turn,
        // must land on the origin.
        EXPECT_EQ(moved->apply(upright->inverted().apply(crop.origin)), (Point{0, 0}));
    }
    // A code outside 0 to 3 has neither transform.
    EXPECT_FALSE(turboframes::uprightTransform(7, stored));
    EXPECT_FALSE(turboframes::cropTransform(7, stored, {0, 0, 1, 1}));
}

}
