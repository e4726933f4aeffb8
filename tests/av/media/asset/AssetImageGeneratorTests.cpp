/*
 * Tests that a generator built on an asset returns the frame on display at a requested time, for
 * Motion-JPEG and H.264 movies written by the fixtures. The tests set a generator's tolerances,
 * track transform and maximum size before asking for images, and each image carries its picture
 * and the time it actually came from. Each picture is identified by the fixture index read from
 * its centre pixel. The last test checks applyTransform on its own with a two-pixel picture.
 */
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace assetimagegeneratortests {

using namespace av;

namespace {

class AssetImageGeneratorTest : public TempHome {};

// Reads only the centre pixel and maps it back through the fixtures to the index of the frame that
// was written with that colour.
int indexOf(const AssetImageGenerator::Image& image)
{
    return fixtures::indexFromPixel(image.image->bgraPixel(image.image->width() / 2, image.image->height() / 2));
}

}

TEST_F(AssetImageGeneratorTest, ExactFramesByTimeInAnyOrder)
{
    for (VideoCodec codec : {VideoCodec::JPEG, VideoCodec::H264}) {
        SCOPED_TRACE(codec == VideoCodec::JPEG ? "Motion-JPEG" : "H.264");
        auto path = fixtures::writeMovie(home() / (codec == VideoCodec::JPEG ? "a.mov" : "b.mov"),
                                         {.codec = codec, .frames = 20});
        auto generator = AssetImageGenerator::create(Asset::create(path));
        // Zero tolerance both ways means a request must return the frame on display at that exact
        // time, not the nearest key frame.
        generator->setRequestedTimeToleranceBefore(MediaTime::zero());
        generator->setRequestedTimeToleranceAfter(MediaTime::zero());
        // The frame on display at a time is the last one that started at or before it.
        struct Case {
            MediaTime time;
            int index;
        };
        // Frames start every tenth of a second, so 0.25 s falls within frame 2 and 0.05 s within
        // frame 0; the times are deliberately out of order.
        for (auto [time, index] : std::initializer_list<Case>{{MediaTime::make(0, 1), 0},
                                                              {MediaTime::make(25, 100), 2},
                                                              {MediaTime::make(3, 10), 3},
                                                              {MediaTime::make(1999, 1000), 19},
                                                              {MediaTime::make(12, 10), 12},
                                                              {MediaTime::make(5, 100), 0},
                                                              {MediaTime::make(1, 1), 10}}) {
            auto image = generator->copyImageAtTime(time);
            ASSERT_TRUE(image.ok()) << time.description() << ": " << image.error().message;
            EXPECT_EQ(indexOf(*image), index) << time.description();
            // The actual time is the frame's start, index tenths of a second, expressed in
            // whatever timescale the image reports, e.g. frame 12 is 12/10 s.
            EXPECT_EQ(image->actualTime, MediaTime::make(index, 10).convertScale(image->actualTime.timescale));
        }
        // Twenty tenth-second frames end at 2 s, so neither 2 s nor a negative time has a frame on
        // display and both requests must fail.
        EXPECT_FALSE(generator->copyImageAtTime(MediaTime::make(2, 1)).ok());
        EXPECT_FALSE(generator->copyImageAtTime(MediaTime::make(-1, 10)).ok());
    }
}

TEST_F(AssetImageGeneratorTest, ToleranceTakesTheFirstFrameFoundInTheWindow)
{
    // H.264 with its only key frame at 0: any frame will do gives that key frame at once.
    auto path = fixtures::writeMovie(home() / "a.mov", {.codec = VideoCodec::H264, .frames = 20});
    auto generator = AssetImageGenerator::create(Asset::create(path));
    auto anyFrame = generator->copyImageAtTime(MediaTime::make(15, 10));
    ASSERT_TRUE(anyFrame.ok());
    EXPECT_EQ(indexOf(*anyFrame), 0);

    // The window from 0.4 s to 0.6 s holds frames 4 to 6, and the first one found in it is 4, not
    // 5, which starts exactly at 0.5 s.
    generator->setRequestedTimeToleranceBefore(MediaTime::make(1, 10));
    generator->setRequestedTimeToleranceAfter(MediaTime::make(1, 10));
    auto near = generator->copyImageAtTime(MediaTime::make(5, 10));
    ASSERT_TRUE(near.ok());
    EXPECT_EQ(indexOf(*near), 4);
}

TEST_F(AssetImageGeneratorTest, TurnsByTheTrackTransformAndFitsTheMaximumSize)
{
    // The transform turns the stored 64 x 48 picture a quarter turn, and the 48 shift moves the
    // turned picture back to non-negative x.
    auto path = fixtures::writeMovie(home() / "a.mov", {.width = 64, .height = 48, .transform = {0, 1, -1, 0, 48, 0}});
    auto generator = AssetImageGenerator::create(Asset::create(path));
    generator->setAppliesPreferredTrackTransform(true);
    auto upright = generator->copyImageAtTime(MediaTime::zero());
    ASSERT_TRUE(upright.ok());
    EXPECT_EQ(upright->image->width(), 48);
    EXPECT_EQ(upright->image->height(), 64);

    // The turned 48 x 64 picture is halved to fit the width of 24, giving 24 x 32; the height
    // limit of 100 plays no part.
    generator->setMaximumSize({24, 100});
    auto small = generator->copyImageAtTime(MediaTime::zero());
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small->image->width(), 24);
    EXPECT_EQ(small->image->height(), 32);
}

TEST(ApplyTransform, TurnsAndMirrorsPixels)
{
    // A 2 x 1 picture: pixel A on the left, B on the right.
    auto image = PixelBuffer::create(2, 1, PixelFormat::BGRA32);
    // BGRA bytes: p[0] is the blue of pixel A and p[4] the blue of B, and bytes 3 and 7 make both
    // pixels opaque.
    uint8_t* p = image->baseAddress();
    p[0] = 0xAA;
    p[3] = 255;
    p[4] = 0xBB;
    p[7] = 255;
    struct Case {
        AffineTransform transform;
        int width;
        int height;
        uint8_t first;
    };
    for (auto [transform, width, height, first] :
         std::initializer_list<Case>{{{0, 1, -1, 0, 0, 0}, 1, 2, 0xAA},      // quarter turn clockwise: A on top
                                     {{0, -1, 1, 0, 0, 0}, 1, 2, 0xBB},      // quarter turn anticlockwise: B on top
                                     {{-1, 0, 0, -1, 0, 0}, 2, 1, 0xBB},     // half turn
                                     {{-1, 0, 0, 1, 0, 0}, 2, 1, 0xBB}}) {   // mirror
        auto turned = applyTransform(*image, transform);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->width(), width);
        EXPECT_EQ(turned->height(), height);
        EXPECT_EQ(turned->baseAddress()[0], first);
    }
    // A turn of 0.3 radians is not a multiple of a quarter turn, so no picture is produced.
    EXPECT_FALSE(applyTransform(*image, AffineTransform::rotation(0.3)));
}

}
