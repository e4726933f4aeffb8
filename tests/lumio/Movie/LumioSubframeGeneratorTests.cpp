/*
 * Checks a subframe generator placed between a source and a movie writer: frames from raw sources
 * or from a decoded input movie go through the generator, which is set to a count of subframes,
 * into a 64x48 writer whose rate stretches time. The file is then read back for each frame's time
 * and centre colour. The fixture's helpers build the writer, wait for its finish, run a whole
 * input movie through and read the results. The tests check when the in-between frames fall, that
 * they cross-fade between neighbouring source frames, and that each step ends on its own source
 * frame.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovie.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioSubframeGenerator.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/lumio/Movie/LumioMovieSupport.h"
#include "tests/support/TempHome.h"

#include <cmath>

namespace lumiosubframegeneratortests {

namespace {

class LumioSubframeGeneratorTest : public TempHome {
protected:
    // Each writer is not live, so the movie starts at the first frame's time rather than at the
    // clock's.
    std::shared_ptr<LumioMovieWriter> writer()
    {
        auto movieWriter = makeLumio<LumioMovieWriter>(home() / "out.mov", Size{64, 48});
        movieWriter->setEncodingLiveVideo(false);
        return movieWriter;
    }
    void finish(LumioMovieWriter& movieWriter)
    {
        std::atomic<bool> finished{false};
        // Finishing is asynchronous; the flag is set from the writer's completion handler, and
        // waitFor blocks until it is.
        movieWriter.finishRecordingWithCompletionHandler([&] { finished = true; });
        ASSERT_TRUE(waitFor(finished));
    }
    // A movie of `frames` flat frames, 0.1 s apart, converted through a generator of `subFrames` at `rate`.
    void convert(int frames, int subFrames, float rate)
    {
        fixtures::MovieOptions options;
        options.frames = frames;
        const auto input = fixtures::writeMovie(home() / "in.mov", options);
        auto movie = makeLumio<LumioMovie>(input);
        auto generator = makeLumio<LumioSubframeGenerator>();
        generator->setSubFrameCount(subFrames);
        auto movieWriter = writer();
        movieWriter->setRate(rate);
        std::atomic<bool> ended{false};
        // The completion block marks the end of the input movie; only after it has run is the
        // recording finished, so every frame has been handed over by then.
        movieWriter->setCompletionBlock([&] { ended = true; });
        movie->addTarget(generator);
        generator->addTarget(movieWriter);
        // Tying the movie to the writer and starting the recording both come before processing, so
        // no input frame arrives while the writer is not recording.
        movie->enableSynchronizedEncodingUsingMovieWriter(movieWriter);
        movieWriter->startRecording();
        movie->startProcessing();
        ASSERT_TRUE(waitFor(ended));
        finish(*movieWriter);
    }
    // The written frames' times and their centre colours.
    std::vector<std::pair<MediaTime, Rgba>> written()
    {
        std::vector<std::pair<MediaTime, Rgba>> frames;
        auto asset = av::Asset::create(home() / "out.mov");
        auto reader = av::AssetReader::create(asset);
        auto output = av::AssetReaderTrackOutput::createVideo(asset->tracksWithMediaType(av::MediaType::Video).front());
        (*reader)->addOutput(output);
        (*reader)->startReading();
        while (auto sample = output->copyNextSampleBuffer()) {
            // Sampled at the centre of a 64x48 frame, the packed BGRA value has red in bits 16 to
            // 23, green in 8 to 15 and blue in 0 to 7.
            const uint32_t pixel = sample->imageBuffer()->bgraPixel(32, 24);
            frames.push_back(
                {sample->presentationTime(), {int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255), 255}});
        }
        return frames;
    }
};

// With two subframes, the source frames at 0 ms and 40 ms give writes at 0, 20 and 40 ms. The
// middle write is an even mix: red (200+0)/2 = 100, green 40, blue (0+200)/2 = 100.
TEST_F(LumioSubframeGeneratorTest, HalfSpeedWritesAnEvenCrossFadeHalfway)
{
    auto first = std::make_shared<LumioMade<RawSource>>(Pixels::filled(64, 48, {200, 40, 0, 255}));
    auto second = std::make_shared<LumioMade<RawSource>>(Pixels::filled(64, 48, {0, 40, 200, 255}));
    auto generator = makeLumio<LumioSubframeGenerator>();
    generator->setSubFrameCount(2);
    auto movieWriter = writer();
    generator->addTarget(movieWriter);
    first->addTarget(generator);
    second->addTarget(generator);

    // Each source hands over its own texture before its frame.
    auto push = [&](RawSource& source, int64_t milliseconds) {
        onQueue([&] { source.setInputTextureForTarget(*generator, 0); });
        source.push(MediaTime::make(milliseconds, 1000));
    };
    // Not recording: the frame changes nothing.
    push(*first, 0);
    movieWriter->startRecording();
    push(*first, 0);
    push(*second, 40);
    // After the second frame of a step, the writer holds back new frames until its own ready
    // notification is posted.
    EXPECT_FALSE(movieWriter->allowReadNewFrames());
    // Another writer's report is not this generator's business; its own writer's makes the last frame of the step.
    auto other = makeLumio<LumioMovieWriter>(home() / "other.mov", Size{64, 48});
    onQueue(
        [&] { NotificationCenter::defaultCenter().post(LumioMovieWriter::readyForNewFrameNotification, other.get()); });
    EXPECT_FALSE(movieWriter->allowReadNewFrames());
    onQueue([&] {
        NotificationCenter::defaultCenter().post(LumioMovieWriter::readyForNewFrameNotification, movieWriter.get());
    });
    EXPECT_TRUE(movieWriter->allowReadNewFrames());
    finish(*movieWriter);

    const auto frames = written();
    // Three frames: the first source frame, one blend, and the second source frame.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].first, MediaTime::make(0, 1000));
    EXPECT_EQ(frames[1].first, MediaTime::make(20, 1000));
    EXPECT_EQ(frames[2].first, MediaTime::make(40, 1000));
    EXPECT_TRUE(near(frames[0].second, {200, 40, 0, 255}, 6));
    EXPECT_TRUE(near(frames[1].second, {100, 40, 100, 255}, 6));
    EXPECT_TRUE(near(frames[2].second, {0, 40, 200, 255}, 6));
}

TEST_F(LumioSubframeGeneratorTest, QuarterSpeedConversionInterpolatesEveryStep)
{
    convert(3, 4, 4);

    // Source frames 0.1 s apart, four output frames per step, four times as long: one every 0.1 s.
    const auto frames = written();
    // Three source frames make two steps of four frames, plus the first frame: 2×4+1 = 9.
    ASSERT_EQ(frames.size(), 9u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i].first.seconds(), 0.1 * double(i), 1e-6) << i;
    for (size_t source : {0u, 1u, 2u}) {
        uint8_t b, g, r;
        fixtures::colourForIndex(int(source), b, g, r);
        // Frames 0, 4 and 8 are the source frames themselves, so they carry each source's own
        // colour.
        EXPECT_TRUE(near(frames[source * 4].second, {r, g, b, 255}, 6)) << source;
    }
}

TEST_F(LumioSubframeGeneratorTest, EveryInBetweenFrameIsTheCrossFadeOfItsStep)
{
    // After a step's last frame, handed on as its buffer stands, the next step's blends must reach the writer; the
    // newer frame's share grows by 1/N a frame whichever of the two buffers holds it.
    for (int subFrames : {2, 4}) {
        SCOPED_TRACE(subFrames);
        // A rate equal to the subframe count keeps the output 0.1 s apart. Four source frames make
        // three steps, so 1+3N frames in all: 7 for N=2 and 13 for N=4.
        convert(4, subFrames, float(subFrames));

        const auto frames = written();
        ASSERT_EQ(frames.size(), size_t(1 + 3 * subFrames));
        for (int step = 1; step < 4; ++step) {
            uint8_t b0, g0, r0, b1, g1, r1;
            fixtures::colourForIndex(step - 1, b0, g0, r0);
            fixtures::colourForIndex(step, b1, g1, r1);
            for (int k = 1; k <= subFrames; ++k) {
                // For N=4, k=1 gives s=0.25, a quarter of the way to the newer frame. k=N lands on
                // frame 4·(step−1)+4, the newer source frame itself.
                const double s = double(k) / subFrames;
                auto mix = [s](uint8_t from, uint8_t to) { return int(std::lround(from + (to - from) * s)); };
                EXPECT_TRUE(near(frames[size_t(subFrames * (step - 1) + k)].second,
                                 {mix(r0, r1), mix(g0, g1), mix(b0, b1), 255}, 6))
                    << step << " " << k;
            }
        }
        // Both files are removed so the next subframe count starts without the previous pass's
        // input or output.
        std::filesystem::remove(home() / "out.mov");
        std::filesystem::remove(home() / "in.mov");
    }
}

TEST_F(LumioSubframeGeneratorTest, EveryStepEndsOnItsSourceFrame)
{
    // Buffers alternate between source frames: a dozen steps go through both more than once.
    convert(12, 2, 2);

    const auto frames = fixtures::readVideoFrames(home() / "out.mov");
    // Twelve source frames make eleven steps of two frames, plus the first: 11×2+1 = 23.
    ASSERT_EQ(frames.size(), 23u);
    for (size_t source = 0; source < 12; ++source) {
        EXPECT_EQ(frames[2 * source].index, int(source));
        // Rate 2 stretches the 0.1 s source spacing to 0.2 s, so source frame n is written at
        // 0.2·n s.
        EXPECT_NEAR(frames[2 * source].time.seconds(), 0.2 * double(source), 1e-6) << source;
    }
}

}

}
