/*
 * Runs whole conversions from LumioMovie through a pass-through LumioClearFilter into
 * LumioMovieWriter, on movies made by the fixtures. The output is then read back to compare frame
 * order, times, audio length and streams with the source. start wires movie to filter to writer,
 * sends audio straight to the writer, and starts the writer before the movie. finish closes the
 * file and waits for it. Other tests drive a movie at its own pace on a manual run-loop clock,
 * pause and resume it, feed it unreadable files, and check its white primer frame.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/av/media/asset/Asset.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovie.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/lumio/Movie/LumioMovieSupport.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"

namespace lumiomovietests {

namespace {

class LumioMovieTest : public TempHome {
protected:
    // Source movie -> pass-through filter -> writer, the writer pulling from the movie, as a conversion runs.
    struct Conversion {
        std::shared_ptr<LumioMovie> movie;
        std::shared_ptr<LumioClearFilter> filter;
        std::shared_ptr<LumioMovieWriter> writer;
        std::shared_ptr<RecordingMovieDelegate> movieDelegate = std::make_shared<RecordingMovieDelegate>();
        // Set by the writer's completion block and polled from the test thread through waitFor, so
        // it is atomic.
        std::atomic<bool> ended{false};
    };

    // rate and writerDelegate go only to the writer. The tests pass a CountingStretcher as the
    // delegate when they need one.
    void start(Conversion& conversion, const std::filesystem::path& input, Size size, float rate = 1,
               std::shared_ptr<LumioMovieWriterDelegate> writerDelegate = nullptr)
    {
        conversion.movie = makeLumio<LumioMovie>(input);
        conversion.filter = makeLumio<LumioClearFilter>();
        conversion.writer = makeLumio<LumioMovieWriter>(home() / "out.mov", size);
        conversion.writer->setRate(rate);
        conversion.writer->setStereoAudio(true);
        conversion.writer->setDelegate(writerDelegate);
        // The block captures conversion by reference, so the Conversion must outlive the writer's
        // completion.
        conversion.writer->setCompletionBlock([&conversion] { conversion.ended = true; });
        conversion.movie->setDelegate(conversion.movieDelegate);
        conversion.movie->addTarget(conversion.filter);
        conversion.filter->addTarget(conversion.writer);
        // Sound goes from the movie to the writer directly and never passes through the filter.
        conversion.movie->setAudioEncodingTarget(conversion.writer);
        conversion.movie->enableSynchronizedEncodingUsingMovieWriter(conversion.writer);
        conversion.writer->startRecording();
        conversion.movie->startProcessing();
    }

    void finish(Conversion& conversion)
    {
        std::atomic<bool> finished{false};
        // When ASSERT_TRUE fails it returns from finish only, and the calling test carries on.
        conversion.writer->finishRecordingWithCompletionHandler([&] { finished = true; });
        ASSERT_TRUE(waitFor(finished));
    }

    std::filesystem::path movieWithSound(int frames)
    {
        fixtures::MovieOptions options;
        options.frames = frames;
        options.withAudio = true;
        // The sound is AAC at 44.1 kHz, 2 channels, 128000 bits a second.
        options.audio = av::AudioSettings{av::AudioFormat::AAC, 44100, 2, 128000};
        return fixtures::writeMovie(home() / "in.mov", options);
    }
};

TEST_F(LumioMovieTest, ConversionKeepsEveryFrameInOrderAndTheSoundsLength)
{
    const auto input = movieWithSound(20);
    Conversion conversion;
    start(conversion, input, {64, 48});
    // On failure the message shows the movie delegate's error text.
    ASSERT_TRUE(waitFor(conversion.ended)) << conversion.movieDelegate->m_error;
    finish(conversion);

    const auto written = fixtures::readVideoFrames(home() / "out.mov");
    const auto source = fixtures::readVideoFrames(input);
    // indexesOf compares the pictures' order, while the loop below compares each frame's time.
    EXPECT_EQ(fixtures::indexesOf(written), fixtures::indexesOf(source));
    ASSERT_EQ(written.size(), source.size());
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].time, source[i].time) << "frame " << i;
    // A tolerance of 1024 allows up to one AAC frame's worth of difference in length.
    EXPECT_NEAR(double(audioFrameCount(home() / "out.mov")), double(audioFrameCount(input)), 1024);
    EXPECT_EQ(
        probeStreams(home() / "out.mov"),
        (std::vector<std::string>{"codec_name=h264,codec_type=video", "codec_name=aac,codec_type=audio,channels=2"}));
    EXPECT_FALSE(conversion.movieDelegate->m_failed);
}

TEST_F(LumioMovieTest, SlowMotionStretchesFramesAndSoundByTheRate)
{
    const auto input = movieWithSound(10);
    auto stretcher = std::make_shared<CountingStretcher>();
    Conversion conversion;
    // The conversion runs at rate 2, with a stretcher that writes the whole output block (m_share
    // 1).
    start(conversion, input, {64, 48}, 2, stretcher);
    ASSERT_TRUE(waitFor(conversion.ended)) << conversion.movieDelegate->m_error;
    finish(conversion);

    const auto written = fixtures::readVideoFrames(home() / "out.mov");
    ASSERT_EQ(written.size(), 10u);
    // Source frames come 0.1 s apart, so at rate 2 frame 1 lands at 0.2 s.
    EXPECT_EQ(written[1].time, MediaTime::make(2, 10));
    // All of the source's sound went through the stretcher, and what it wrote is what the movie holds.
    EXPECT_EQ(stretcher->m_inputSamples, audioFrameCount(input) * 2);
    EXPECT_NEAR(double(audioFrameCount(home() / "out.mov")), double(stretcher->m_outputSamples / 2), 1024);
    // At rate 2 the output should be about twice the input, within 4096 samples.
    EXPECT_NEAR(double(stretcher->m_outputSamples), double(stretcher->m_inputSamples * 2), 4096);
}

TEST_F(LumioMovieTest, UnreadableOrCutShortMoviesEndTheJobAsFailed)
{
    const auto whole = movieWithSound(10);
    // The four bad inputs are a text file, a directory, a missing path, and a copy cut to two
    // thirds of its size.
    std::ofstream(home() / "text.mov") << "not a movie";
    std::filesystem::create_directories(home() / "folder.mov");
    std::filesystem::copy_file(whole, home() / "cut.mov");
    std::filesystem::resize_file(home() / "cut.mov", std::filesystem::file_size(whole) * 2 / 3);

    for (const char* name : {"text.mov", "folder.mov", "missing.mov", "cut.mov"}) {
        SCOPED_TRACE(name);
        // The previous case's output is removed so each case starts without out.mov.
        std::filesystem::remove(home() / "out.mov");
        Conversion conversion;
        start(conversion, home() / name, {64, 48});
        EXPECT_TRUE(waitFor(conversion.movieDelegate->m_failed));
        EXPECT_FALSE(conversion.movieDelegate->m_error.empty());
        // The recording is cancelled before the next case makes a new writer for the same path.
        conversion.writer->cancelRecording();
    }
}

TEST_F(LumioMovieTest, ReadOnItsOwnAtTheMoviesPaceOnTheRunLoopClock)
{
    fixtures::MovieOptions options;
    options.frames = 5;
    const auto input = fixtures::writeMovie(home() / "in.mov", options);
    auto& runLoop = dispatch::RunLoop::main();
    runLoop.useManualClock(100);
    auto movie = makeLumio<LumioMovie>(input);
    auto target = std::make_shared<RecordingTarget>();
    auto delegate = std::make_shared<RecordingMovieDelegate>();
    movie->setDelegate(delegate);
    movie->setPlayAtActualSpeed(true);
    movie->addTarget(target);
    movie->startProcessing();

    auto framesSeen = [&] { return readOnVideoProcessingQueue([&] { return target->m_frames.size(); }); };
    // The first frame arrives without any clock advance.
    EXPECT_TRUE(runLoop.runUntil([&] { return framesSeen() == 1; }));
    // 0.05 s is half the 0.1 s frame spacing, so frame 2 is not due yet.
    runLoop.advance(0.05);
    EXPECT_EQ(framesSeen(), 1u);
    // Frame n is due at (n - 1)×0.1 s, so each 0.1 s advance makes exactly one more frame due.
    for (size_t due = 2; due <= 5; ++due) {
        runLoop.advance(0.1);
        EXPECT_TRUE(runLoop.runUntil([&] { return framesSeen() == due; })) << "frame " << due;
    }
    EXPECT_TRUE(waitFor(delegate->m_completed));
    EXPECT_EQ(target->m_endProcessingCount, 1);
    // The fourth frame is stamped 180/600 = 0.3 s.
    EXPECT_EQ(target->m_frames[3].time, MediaTime::make(180, 600));
    // The real clock is restored so the manual clock does not carry into later tests.
    runLoop.useRealClock();
}

TEST_F(LumioMovieTest, PrimerFrameIsWhiteAtTimeZeroWithTheDisplaySize)
{
    fixtures::MovieOptions options;
    options.frames = 2;
    // A quarter-turn transform makes the 64×48 coded picture display as 48×64.
    options.transform = {0, 1, -1, 0, 48, 0};
    const auto input = fixtures::writeMovie(home() / "in.mov", options);
    auto asset = av::Asset::create(input);
    // Passing true applies the track's transform, which gives the display size; false gives the
    // coded size.
    EXPECT_EQ(LumioMovie::dimentionsOfAsset(*asset, true), (Size{48, 64}));
    EXPECT_EQ(LumioMovie::dimentionsOfAsset(*asset, false), (Size{64, 48}));

    auto movie = makeLumio<LumioMovie>(asset);
    auto filter = makeLumio<LumioClearFilter>();
    movie->addTarget(filter);
    // A frame is pushed without reading the movie. The filter should then hold white at the
    // display size.
    movie->processDummyFrame();
    const Pixels pixels = readFramebuffer(*filter);
    EXPECT_EQ(pixels.width, 48);
    EXPECT_EQ(pixels.height, 64);
    EXPECT_TRUE(near(pixels.at(10, 10), {255, 255, 255, 255}));
}

}

// A movie read on its own reads nothing while paused, however long it waits, and reads on once resumed.
TEST_F(LumioMovieTest, PausedReadingReadsNothingUntilResumed)
{
    fixtures::MovieOptions options;
    options.frames = 5;
    const auto input = fixtures::writeMovie(home() / "in.mov", options);
    auto& runLoop = dispatch::RunLoop::main();
    runLoop.useManualClock(100);
    auto movie = makeLumio<LumioMovie>(av::Asset::create(input));
    auto target = std::make_shared<RecordingTarget>();
    auto delegate = std::make_shared<RecordingMovieDelegate>();
    movie->setDelegate(delegate);
    movie->addTarget(target);
    auto framesSeen = [&] { return readOnVideoProcessingQueue([&] { return target->m_frames.size(); }); };

    // Pausing before start means not even the first frame goes out.
    movie->pauseReading();
    movie->startProcessing();   // an asset's reading starts on this thread
    EXPECT_TRUE(movie->isPaused());
    EXPECT_EQ(framesSeen(), 0u);
    // Ten seconds on the manual clock still produce no frame and no completion.
    for (int wait = 0; wait < 10; ++wait)
        runLoop.advance(1);
    EXPECT_EQ(framesSeen(), 0u);
    EXPECT_FALSE(delegate->m_completed);

    movie->resumeReading();
    // The paused reader looks again on the clock, from another queue: the clock moves until it has read on.
    EXPECT_TRUE(runClockUntil([&] { return delegate->m_completed.load(); }, 0.02, 0.01));
    // After resuming, all five frames reach the target.
    EXPECT_EQ(framesSeen(), 5u);
    runLoop.useRealClock();
}

}
