#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioByteRing.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/lumio/Movie/LumioMovieSupport.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"

namespace lumiomoviewritertests {

namespace {

class LumioMovieWriterTest : public TempHome {
protected:
    std::shared_ptr<RawSource> sourceOfIndex(int index)
    {
        uint8_t blue, green, red;
        fixtures::colourForIndex(index, blue, green, red);
        return std::make_shared<LumioMade<RawSource>>(Pixels::filled(64, 48, {red, green, blue, 255}));
    }
    // Frames of a file, not live: the movie starts at the first frame's time.
    std::shared_ptr<LumioMovieWriter> writer()
    {
        auto movieWriter = makeLumio<LumioMovieWriter>(home() / "out.mov", Size{64, 48});
        movieWriter->setEncodingLiveVideo(false);
        return movieWriter;
    }
};

// Finishes the movie from another thread while its first frame is still being handled.
class FinishingDuringFrame : public LumioMovieWriterDelegate {
public:
    std::optional<std::vector<av::MetadataItem>> getMetadata(LumioMovieWriter& writer) override
    {
        m_finisher = std::thread(
            [&writer, this] { writer.finishRecordingWithCompletionHandler([this] { m_finished = true; }); });
        while (writer.isRecording())
            std::this_thread::yield();
        return std::nullopt;
    }
    std::thread m_finisher;
    std::atomic<bool> m_finished{false};
};

TEST_F(LumioMovieWriterTest, FinishRacingAFrameInFlightKeepsTheFileWithThatFrame)
{
    auto movieWriter = writer();
    auto racer = std::make_shared<FinishingDuringFrame>();
    movieWriter->setDelegate(racer);
    auto source = sourceOfIndex(7);
    source->addTarget(movieWriter);
    movieWriter->startRecording();
    source->push(MediaTime::make(0, 600));
    ASSERT_TRUE(waitFor(racer->m_finished));
    racer->m_finisher.join();

    EXPECT_EQ(movieWriter->assetWriter()->status(), av::AssetWriter::Status::Completed);
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(home() / "out.mov")), std::vector<int>{7});
}

// Frames are encoded on the writer's own queue while the next ones are drawn: a finish issued right after the
// last frame still writes every frame, each once and in the order drawn.
TEST_F(LumioMovieWriterTest, FramesHandedToTheEncoderAreAllWrittenInOrderByAFinishRightAfterThem)
{
    auto movieWriter = writer();
    movieWriter->startRecording();
    std::vector<int> drawn;
    for (int index = 0; index < int(LumioMovieWriter::framesInFlight) * 4; ++index) {
        auto source = sourceOfIndex(index);
        source->addTarget(movieWriter);
        source->push(MediaTime::make(index, 30));
        source->removeTarget(movieWriter);
        drawn.push_back(index);
    }
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));

    const auto written = fixtures::readVideoFrames(home() / "out.mov");
    EXPECT_EQ(fixtures::indexesOf(written), drawn);
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].time, MediaTime::make(int64_t(i), 30)) << "frame " << i;
}

TEST_F(LumioMovieWriterTest, CancelEndsTheWritingAndRemovesTheFile)
{
    auto movieWriter = writer();
    auto source = sourceOfIndex(3);
    source->addTarget(movieWriter);
    movieWriter->startRecording();
    for (int i = 0; i < 3; ++i)
        source->push(MediaTime::make(i * 60, 600));
    movieWriter->cancelRecording();
    EXPECT_EQ(movieWriter->assetWriter()->status(), av::AssetWriter::Status::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(home() / "out.mov"));
    // Frames after the cancel are not written, and finishing now still answers.
    source->push(MediaTime::make(600, 600));
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    EXPECT_TRUE(finished);
}

TEST_F(LumioMovieWriterTest, FinishWithNothingLeftStillCallsItsCompletion)
{
    auto movieWriter = writer();
    int calls = 0;
    movieWriter->finishRecordingWithCompletionHandler([&] { ++calls; });
    movieWriter->startRecording();
    auto source = sourceOfIndex(1);
    source->addTarget(movieWriter);
    source->push(MediaTime::make(0, 600));
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));
    movieWriter->finishRecordingWithCompletionHandler([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST_F(LumioMovieWriterTest, FrameTimesFollowRateOrderAndThinning)
{
    struct Case {
        float rate;
        std::vector<MediaTime> in;
        std::vector<MediaTime> out;
    };
    const MediaTime s = MediaTime::make(600, 600);
    for (const Case& c : std::initializer_list<Case>{
             {2, {MediaTime::make(0, 600), s}, {MediaTime::make(0, 600), MediaTime::make(1200, 600)}},
             // Fast motion keeps frames at least half a nominal frame apart: one in four of 1/240 s.
             {0.5,
              {MediaTime::make(0, 240), MediaTime::make(1, 240), MediaTime::make(2, 240), MediaTime::make(3, 240),
               MediaTime::make(4, 240), MediaTime::make(5, 240)},
              {MediaTime::make(0, 240), MediaTime::make(2, 240)}},
             // A repeated, earlier or indefinite time is not written.
             {1,
              {s, s, MediaTime::make(300, 600), MediaTime::indefinite(), MediaTime::make(900, 600)},
              {MediaTime::make(0, 600), MediaTime::make(300, 600)}},
         }) {
        SCOPED_TRACE(c.rate);
        std::filesystem::remove(home() / "out.mov");
        auto movieWriter = writer();
        movieWriter->setRate(c.rate);
        auto source = sourceOfIndex(2);
        source->addTarget(movieWriter);
        movieWriter->startRecording();
        for (const MediaTime& time : c.in)
            source->push(time);
        std::atomic<bool> finished{false};
        movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
        ASSERT_TRUE(waitFor(finished));
        std::vector<MediaTime> times;
        for (const auto& frame : fixtures::readVideoFrames(home() / "out.mov"))
            times.push_back(frame.time);
        EXPECT_EQ(times, c.out);
    }
}

// A frame of the movie's size is read back as it stands and one of another size is drawn to the movie's size
// first: either way the movie shows it upright, unmirrored, with its own colours.
TEST_F(LumioMovieWriterTest, FramesOfAnySizeAreWrittenUprightWithTheirColours)
{
    const Rgba topLeft{220, 30, 30, 255}, topRight{30, 200, 30, 255}, bottomLeft{30, 30, 220, 255},
        bottomRight{230, 230, 230, 255};
    Pixels quadrants = Pixels::filled(64, 48, topLeft);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (x >= 32 || y >= 24)
                quadrants.set(x, y, y < 24 ? topRight : x < 32 ? bottomLeft : bottomRight);
    for (const Size size : {Size{64, 48}, Size{32, 24}}) {
        SCOPED_TRACE(size.width);
        std::filesystem::remove(home() / "out.mov");
        auto movieWriter = makeLumio<LumioMovieWriter>(home() / "out.mov", size);
        movieWriter->setEncodingLiveVideo(false);
        auto source = std::make_shared<LumioMade<RawSource>>(quadrants);
        source->addTarget(movieWriter);
        movieWriter->startRecording();
        source->push(MediaTime::make(0, 600));
        std::atomic<bool> finished{false};
        movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
        ASSERT_TRUE(waitFor(finished));

        auto asset = av::Asset::create(home() / "out.mov");
        auto reader = av::AssetReader::create(asset);
        auto output = av::AssetReaderTrackOutput::createVideo(asset->tracksWithMediaType(av::MediaType::Video).front());
        (*reader)->addOutput(output);
        (*reader)->startReading();
        auto sample = output->copyNextSampleBuffer();
        ASSERT_TRUE(sample);
        const int w = int(size.width), h = int(size.height);
        const auto colourAt = [&](int x, int y) {
            const uint32_t pixel = sample->imageBuffer()->bgraPixel(x, y);
            return Rgba{int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255), 255};
        };
        EXPECT_TRUE(near(colourAt(w / 4, h / 4), topLeft, 8));
        EXPECT_TRUE(near(colourAt(3 * w / 4, h / 4), topRight, 8));
        EXPECT_TRUE(near(colourAt(w / 4, 3 * h / 4), bottomLeft, 8));
        EXPECT_TRUE(near(colourAt(3 * w / 4, 3 * h / 4), bottomRight, 8));
    }
}

TEST(LumioMovieWriterRate, RoundsAboveNineTenths)
{
    auto movieWriter =
        makeLumio<LumioMovieWriter>(std::filesystem::temp_directory_path() / "never-written.mov", Size{16, 16});
    for (auto [asked, kept] :
         std::initializer_list<std::pair<float, float>>{{0.9f, 0.9f}, {0.91f, 1}, {2.5f, 3}, {0.25f, 0.25f}}) {
        movieWriter->setRate(asked);
        EXPECT_EQ(movieWriter->rate(), kept) << asked;
    }
}

TEST_F(LumioMovieWriterTest, AudioLargerThanTheRingIsDrainedWithoutLoss)
{
    auto movieWriter = writer();
    auto stretcher = std::make_shared<CountingStretcher>();
    stretcher->m_share = 0.5;   // the writer keeps what the stretcher says it wrote, not the block it offered
    movieWriter->setDelegate(stretcher);
    movieWriter->setRate(2);
    movieWriter->setShouldPassthroughAudio(true);
    movieWriter->setHasAudioTrack(true);
    movieWriter->startRecording();

    // 30000 stereo frames: 120000 bytes against a ring of 81920, then a small buffer and the end of the audio.
    int64_t pushed = 0;
    for (size_t frames : {30000u, 1000u}) {
        auto audio = std::make_shared<av::AudioBuffer>();
        audio->channels = 2;
        audio->samples.assign(frames * 2, 100);
        onQueue([&] {
            movieWriter->processAudioBuffer(av::SampleBuffer::makeAudio(audio, MediaTime::make(pushed / 2, 44100)));
        });
        pushed += int64_t(frames) * 2;
    }
    onQueue([&] { movieWriter->processAudioBuffer(nullptr); });
    EXPECT_EQ(stretcher->m_inputSamples, pushed);
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(audioFrameCount(home() / "out.mov"), stretcher->m_outputSamples / 2);
    EXPECT_NEAR(double(stretcher->m_outputSamples), double(pushed), 8);
}

TEST(LumioByteRing, BlocksStayContiguousAcrossTheWrap)
{
    auto ring = LumioByteRing::create();
    ASSERT_TRUE(ring.ok()) << ring.error().message;
    LumioByteRing& bytes = **ring;
    ASSERT_EQ(bytes.length(), LumioByteRing::defaultLength);
    size_t available = 0;
    bytes.head(available);
    bytes.produce(80000);
    bytes.consume(80000);
    // 3000 bytes from offset 80000 run past the end of the memory and come back at its start.
    uint8_t* head = bytes.head(available);
    EXPECT_EQ(available, bytes.length());
    for (int i = 0; i < 3000; ++i)
        head[i] = uint8_t(i % 251);
    bytes.produce(3000);
    const uint8_t* tail = bytes.tail(available);
    ASSERT_EQ(available, 3000u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(tail[i], uint8_t(i % 251)) << i;
    bytes.clear();
    EXPECT_EQ(bytes.fillCount(), 0u);
}

}

TEST_F(LumioMovieWriterTest, ADelegateAnsweringNoneOfTheOptionalCallsLeavesReTimedAudioOutAndFinishes)
{
    auto movieWriter = writer();
    auto bare = std::make_shared<LumioMovieWriterDelegate>();   // no stretcher, no metadata, no progress
    movieWriter->setDelegate(bare);
    movieWriter->setRate(2);
    movieWriter->setShouldPassthroughAudio(true);
    movieWriter->setHasAudioTrack(true);
    movieWriter->startRecording();
    auto source = sourceOfIndex(1);
    source->addTarget(movieWriter);
    source->push(MediaTime::make(0, 600));
    auto audio = std::make_shared<av::AudioBuffer>();
    audio->channels = 2;
    audio->samples.assign(2000, 100);
    onQueue([&] { movieWriter->processAudioBuffer(av::SampleBuffer::makeAudio(audio, MediaTime::make(0, 44100))); });
    onQueue([&] { movieWriter->processAudioBuffer(nullptr); });
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(fixtures::readVideoFrames(home() / "out.mov").size(), 1u);
    EXPECT_LE(audioFrameCount(home() / "out.mov"), 0);   // no sound (or no sound track) rather than stale samples
}

namespace {
struct FinishListener : LumioMovieWriterDelegate {
    std::atomic<int> finished{0};
    void movieFinishedWriting(LumioMovieWriter&) override { ++finished; }
};
}

// A writer given a new size before it records makes its movie at that size, turned as asked; finishing tells
// the delegate a tenth of a second after the file is written, on the run loop's clock.
TEST_F(LumioMovieWriterTest, AResizedTurnedMovieIsReportedWrittenATenthOfASecondAfterItsFile)
{
    auto& runLoop = dispatch::RunLoop::main();
    runLoop.useManualClock(0);
    auto movieWriter = writer();
    auto listener = std::make_shared<FinishListener>();
    movieWriter->setDelegate(listener);
    movieWriter->updateToSize({32, 24});
    const AffineTransform quarterTurn = AffineTransform::rotation(M_PI / 2);
    movieWriter->startRecordingInOrientation(quarterTurn);
    auto source = sourceOfIndex(5);
    source->addTarget(movieWriter);
    source->push(MediaTime::make(0, 600));
    movieWriter->finishRecording();
    runLoop.runUntil([&] { return movieWriter->assetWriter()->status() == av::AssetWriter::Status::Completed; });
    ASSERT_EQ(movieWriter->assetWriter()->status(), av::AssetWriter::Status::Completed);
    // The writer's own thread reports the file written a moment after its status says so; the delegate hears of
    // it only once the run loop's clock has moved on by the delay, and then once.
    runLoop.runUntil([] { return false; }, 0.2);
    EXPECT_EQ(listener->finished, 0);
    runClockUntil([&] { return listener->finished > 0; }, LumioMovieWriter::finishedWritingDelay);
    runLoop.advance(1);
    EXPECT_EQ(listener->finished, 1);
    runLoop.useRealClock();

    auto tracks = av::Asset::create(home() / "out.mov")->tracksWithMediaType(av::MediaType::Video);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->naturalSize(), (Size{32, 24}));
    EXPECT_NEAR(tracks[0]->preferredTransform().b, quarterTurn.b, 1e-9);
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(home() / "out.mov")), std::vector<int>{5});
}

// Frames each second from 0 s, a pause after the one at 1 s and a resume after the one at 3 s: the video goes on
// at 2 s, shifted back by the pause; sound from the pause, and from the resume until the first frame after it,
// is left out.
TEST_F(LumioMovieWriterTest, PauseAndResumeShiftTheVideoBackAndKeepOnlyTheSoundOfTheRecordedStretches)
{
    auto movieWriter = writer();
    movieWriter->setHasAudioTrack(true);
    movieWriter->startRecording();
    auto source = sourceOfIndex(4);
    source->addTarget(movieWriter);
    constexpr int soundFrames = 4410;   // a tenth of a second
    auto sound = [&](double seconds) {
        auto audio = std::make_shared<av::AudioBuffer>();
        audio->channels = 2;
        audio->sampleRate = 44100;
        audio->samples.assign(soundFrames * 2, 1000);
        onQueue([&] {
            movieWriter->processAudioBuffer(
                av::SampleBuffer::makeAudio(audio, MediaTime::make(int64_t(seconds * 44100), 44100)));
        });
    };
    auto frame = [&](int seconds) { source->push(MediaTime::make(seconds * 600, 600)); };
    frame(0);
    sound(0);
    frame(1);
    sound(1);
    onQueue([&] { movieWriter->pauseRecording(); });
    frame(2);
    sound(2);
    frame(3);
    onQueue([&] { movieWriter->resumeRecording(); });
    sound(3.5);   // before the first frame after the resume
    frame(4);
    sound(4);
    frame(5);
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));

    std::vector<MediaTime> times;
    for (const auto& read : fixtures::readVideoFrames(home() / "out.mov"))
        times.push_back(read.time);
    EXPECT_EQ(times,
              (std::vector<MediaTime>{MediaTime::make(0, 600), MediaTime::make(600, 600), MediaTime::make(1200, 600),
                                      MediaTime::make(1800, 600)}));
    // An audio buffer the encoder is not ready for is dropped, so under load fewer may be there, never more.
    const int64_t written = audioFrameCount(home() / "out.mov");
    EXPECT_GT(written, 0);
    EXPECT_LE(written, 3 * soundFrames);
}

// A camera's sound comes on its own queue while the owner pauses and resumes on another thread and frames are
// drawn on the processing queue: the pauses change under the lock the sound and the frames read them under (the
// thread sanitizer sees the difference), and the movie is still finished with its frames.
TEST_F(LumioMovieWriterTest, PausesFromTheOwnersThreadWhileSoundArrivesOnAnotherKeepTheMovieWhole)
{
    auto movieWriter = writer();
    movieWriter->setHasAudioTrack(true);
    movieWriter->startRecording();
    auto source = sourceOfIndex(6);
    source->addTarget(movieWriter);
    source->push(MediaTime::make(0, 600));
    std::atomic<bool> soundDone{false};
    std::thread microphone([&] {
        auto audio = std::make_shared<av::AudioBuffer>();
        audio->channels = 2;
        audio->sampleRate = 44100;
        audio->samples.assign(2 * 441, 500);
        for (int i = 0; i < 400; ++i)
            movieWriter->processAudioBuffer(av::SampleBuffer::makeAudio(audio, MediaTime::make(441 * i, 44100)));
        soundDone = true;
    });
    for (int step = 1; !soundDone; ++step) {
        movieWriter->pauseRecording();
        source->push(MediaTime::make(step * 20, 600));
        movieWriter->resumeRecording();
    }
    microphone.join();
    std::atomic<bool> finished{false};
    movieWriter->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(movieWriter->assetWriter()->status(), av::AssetWriter::Status::Completed);
    EXPECT_FALSE(fixtures::readVideoFrames(home() / "out.mov").empty());
}

// Sound waits in the ring until a whole chunk of 8,192 bytes is there: one stereo frame short, nothing is
// stretched and a source's audio request reads on; with that frame, one chunk goes to the stretcher.
TEST_F(LumioMovieWriterTest, TheRingIsDrainedOnlyOnceItHoldsAChunk)
{
    auto movieWriter = writer();
    auto stretcher = std::make_shared<CountingStretcher>();
    movieWriter->setDelegate(stretcher);
    movieWriter->setRate(2);
    movieWriter->setShouldPassthroughAudio(true);
    movieWriter->setHasAudioTrack(true);
    movieWriter->startRecording();
    constexpr size_t stereoFrameBytes = 4;
    int64_t at = 0;
    auto push = [&](size_t frames) {
        auto audio = std::make_shared<av::AudioBuffer>();
        audio->channels = 2;
        audio->samples.assign(frames * 2, 100);
        onQueue(
            [&] { movieWriter->processAudioBuffer(av::SampleBuffer::makeAudio(audio, MediaTime::make(at, 44100))); });
        at += int64_t(frames);
    };
    push(LumioMovieWriter::audioChunkBytes / stereoFrameBytes - 1);
    EXPECT_FALSE(readOnVideoProcessingQueue([&] { return movieWriter->hasNotWrittenAudio(); }));
    EXPECT_EQ(stretcher->m_inputSamples, 0);
    push(1);
    EXPECT_EQ(stretcher->m_inputSamples, int64_t(LumioMovieWriter::audioChunkBytes / sizeof(int16_t)));
    EXPECT_FALSE(readOnVideoProcessingQueue([&] { return movieWriter->hasNotWrittenAudio(); }));
    movieWriter->cancelRecording();
}

TEST(LumioMovieWriterPixelBuffers, AClearBufferIsWhiteGreyAndABGRABufferMakesItsPicture)
{
    auto clear = LumioMovieWriter::clearPixelBufferWithSize({5, 3});
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->pixelFormat(), av::PixelFormat::Gray16);
    EXPECT_EQ(clear->width(), 5);
    EXPECT_EQ(clear->height(), 3);
    const auto* lastRow = reinterpret_cast<const uint16_t*>(clear->baseAddress() + 2 * clear->bytesPerRow());
    EXPECT_EQ(lastRow[4], 0xFFFF);

    auto frame = av::PixelBuffer::create(3, 2, av::PixelFormat::BGRA32);
    frame->fill(10, 20, 30, 0);
    const Image picture = LumioMovieWriter::imageFromPixelBuffer(*frame);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelWidth(), 3);
    EXPECT_EQ(picture.pixelHeight(), 2);
    EXPECT_EQ(picture.bitmap().value()->pixels.back(), 255);   // opaque
    EXPECT_EQ(picture.bitmap().value()->pixels[0], 30);        // red first
    EXPECT_TRUE(LumioMovieWriter::imageFromPixelBuffer(*clear).isNull());
}

}
