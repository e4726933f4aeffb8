/*
 * Checks that movies written by the test fixtures in H.264 and in Motion-JPEG read back through
 * Asset with the codec, size, transform, timescale and duration they were written with. Every
 * frame must also come back, in order, at its own time.
 */
#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInputPixelBufferAdaptor.h"
#include "tests/av/MovieFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace av;

namespace {

class AssetWriterTest : public TempHome {};

// Returns 0 to count-1 in order, for example range(3) is {0, 1, 2}. It gives the frame indexes a
// complete movie should yield.
std::vector<int> range(int count)
{
    std::vector<int> values(count);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

}

TEST_F(AssetWriterTest, H264AndMotionJpegMoviesReadBackFrameForFrame)
{
    for (VideoCodec codec : {VideoCodec::H264, VideoCodec::JPEG}) {
        SCOPED_TRACE(codec == VideoCodec::H264 ? "H.264" : "Motion-JPEG");
        fixtures::MovieOptions options;
        options.codec = codec;
        options.width = 96;
        options.height = 64;
        options.frames = 12;
        options.trackTimescale = 1000;
        options.transform = {0, 1, -1, 0, 64, 0};
        auto path = fixtures::writeMovie(home() / (codec == VideoCodec::H264 ? "h264.mov" : "mjpeg.mov"), options);

        auto asset = Asset::create(path);
        auto tracks = asset->tracksWithMediaType(MediaType::Video);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0]->codecName(), codec == VideoCodec::H264 ? "h264" : "mjpeg");
        EXPECT_EQ(tracks[0]->naturalSize(), (Size{96, 64}));
        EXPECT_EQ(tracks[0]->preferredTransform(), (AffineTransform{0, 1, -1, 0, 64, 0}));
        EXPECT_EQ(tracks[0]->naturalTimeScale(), 1000);
        // Twelve frames of 100 ticks each on a 1000 timescale add up to 1200/1000, which is 1.2
        // seconds.
        EXPECT_EQ(asset->duration(), MediaTime::make(1200, 1000));

        auto frames = fixtures::readVideoFrames(path);
        EXPECT_EQ(fixtures::indexesOf(frames), range(12));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].time, MediaTime::make(int64_t(i) * 100, 1000)) << "frame " << i;
    }
}
