#include <gtest/gtest.h>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVVideoConverter.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempHome.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace mvvideoconvertertests {

namespace {

class Recorder : public MVConverterDelegate {
public:
    void converterProgress(MVConverter& converter, float fraction) override
    {
        progress.push_back(fraction);
        rotation = static_cast<MVVideoConverter&>(converter).inputRotation();
    }
    void converterEnded(MVConverter&, int result) override { results.push_back(result); }
    std::vector<float> progress;
    std::vector<int> results;
    LumioRotationMode rotation = LumioNoRotation;   // of the first stage, while converting
};

struct Sound {
    int channels = 0;
    std::vector<int16_t> samples;   // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

Sound soundOf(const std::filesystem::path& movie)
{
    Sound sound;
    auto asset = av::Asset::create(movie);
    auto tracks = asset->tracksWithMediaType(av::MediaType::Audio);
    if (tracks.empty())
        return sound;
    auto reader = av::AssetReader::create(asset);
    auto output = av::AssetReaderTrackOutput::createAudio(tracks.front());
    (*reader)->addOutput(output);
    EXPECT_TRUE((*reader)->startReading());
    while (auto buffer = output->copyNextSampleBuffer()) {
        sound.channels = buffer->audioBuffer()->channels;
        sound.samples.insert(sound.samples.end(), buffer->audioBuffer()->samples.begin(),
                             buffer->audioBuffer()->samples.end());
    }
    return sound;
}

// Frequency of one channel over `frames` frames from `from`, by its upward zero crossings.
double frequencyOf(const Sound& sound, int channel, size_t from, size_t frames)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t t = from + 1; t < std::min(sound.frames(), from + frames); ++t) {
        const double a = sound.samples[(t - 1) * size_t(sound.channels) + size_t(channel)];
        const double b = sound.samples[t * size_t(sound.channels) + size_t(channel)];
        if (a < 0 && b >= 0) {
            const double at = double(t - 1) + a / (a - b);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * fixtures::audioSampleRate / (last - first) : 0;
}

// What ffprobe reads of a stream of the movie ("v:0", "a:0"): each decoded frame's presentation time, in order.
std::vector<double> probedFrameTimes(const std::filesystem::path& movie, const char* stream)
{
    const std::string command = std::string("ffprobe -v error -select_streams ") + stream
        + " -show_entries frame=pts_time -of csv=p=0 '" + movie.string() + "'";
    std::vector<double> times;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return times;
    char line[128];
    // A frame with side data is followed by a line of its own for them, which holds no time.
    while (fgets(line, sizeof line, pipe.get()))
        if (std::isdigit(static_cast<unsigned char>(line[0])))
            times.push_back(std::strtod(line, nullptr));
    return times;
}

// What ffprobe reads of a stream's duration, in seconds.
double probedDuration(const std::filesystem::path& movie, const char* stream)
{
    const std::string command = std::string("ffprobe -v error -select_streams ") + stream
        + " -show_entries stream=duration -of csv=p=0 '" + movie.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[128] = {};
    return pipe && fgets(line, sizeof line, pipe.get()) ? std::strtod(line, nullptr) : -1;
}

class MVVideoConverterTest : public TempHome {
protected:
    void TearDown() override
    {
        ui::Application::shared().resetForTesting();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    std::filesystem::path movie(int frames, bool withAudio = true, AffineTransform transform = {})
    {
        fixtures::MovieOptions options;
        options.frames = frames;
        options.withAudio = withAudio;
        options.transform = transform;
        options.metadata = {{av::metadata::keySpaceQuickTimeMetadata, "com.apple.quicktime.make", "Tessaro", ""}};
        return fixtures::writeMovie(home() / "in.mov", options);
    }

    struct Job {
        std::shared_ptr<MVVideoConverter> converter = MVVideoConverter::create();
        std::shared_ptr<MVConvertItem> item = std::make_shared<MVConvertItem>();
        std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    };

    Job job(const std::filesystem::path& source, int rate2Pow = 0, float startPos = 0, float endPos = 1)
    {
        Job made;
        made.item->setSourceURL(source);
        made.item->setTargetURL(home() / "Documents" / "converted.mov");
        made.item->setRate2Pow(rate2Pow);
        made.item->setStartPos(startPos);
        made.item->setEndPos(endPos);
        made.converter->setConvertItem(made.item);
        made.converter->setDelegate(made.recorder);
        return made;
    }

    // Runs the main run loop until the job has ended, then a little longer to show it ends only once.
    static int waitForEnd(Job& running)
    {
        EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !running.recorder->results.empty(); }));
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.2);
        EXPECT_EQ(running.recorder->results.size(), 1u);
        return running.recorder->results.empty() ? -1 : running.recorder->results.front();
    }

    int run(Job& running)
    {
        running.converter->start();
        return waitForEnd(running);
    }

    // The job left nothing behind in its temporary folder, and nothing at the target unless it was done.
    void expectTidy(Job& ended, bool done)
    {
        EXPECT_FALSE(std::filesystem::exists(ended.item->tempURL()));
        EXPECT_EQ(std::filesystem::exists(ended.item->targetURL()), done);
    }
};

TEST_F(MVVideoConverterTest, SpeedScalesFramesAndSoundAndKeepsThePitch)
{
    // 20 frames at 10 frames a second with a 440 Hz left and 660 Hz right tone.
    struct Case {
        int rate2Pow;
        double seconds;
        size_t frames;
    };
    const auto source = movie(20);
    for (auto [rate2Pow, seconds, frames] : std::initializer_list<Case>{{1, 4.0, 20}, {-1, 1.0, 39}}) {
        SCOPED_TRACE(rate2Pow);
        Job running = job(source, rate2Pow);
        ASSERT_EQ(run(running), 0);
        expectTidy(running, true);
        const auto target = running.item->targetURL();

        const auto written = fixtures::readVideoFrames(target);
        EXPECT_EQ(written.size(), frames);
        EXPECT_NEAR(av::Asset::create(target)->duration().seconds(), seconds, 0.15);
        // Every source frame is there, in order, at its time multiplied by the rate; in-between frames between.
        const double rate = std::ldexp(1.0, rate2Pow);
        const size_t step = rate2Pow < 0 ? size_t(1) << -rate2Pow : 1;
        for (size_t k = 0; k * step < written.size(); ++k) {
            EXPECT_EQ(written[k * step].index, int(k));
            EXPECT_NEAR(written[k * step].time.seconds(), 0.1 * double(k) * rate, 1e-3) << k;
        }
        const Sound in = soundOf(source), out = soundOf(target);
        ASSERT_EQ(out.channels, 2);
        EXPECT_NEAR(double(out.frames()), double(in.frames()) * rate, 4096 * rate + 2048);
        const size_t middle = out.frames() / 2 - 4096;
        EXPECT_NEAR(frequencyOf(out, 0, middle, 8192), 440, 440 * 0.03);
        EXPECT_NEAR(frequencyOf(out, 1, middle, 8192), 660, 660 * 0.03);
        std::filesystem::remove(target);
    }
}

// A 4 s movie of 30 frames a second with sound, at every speed the converter offers around the usual one: each
// source frame at its time multiplied by the rate, below 1 with 2^-rate2Pow evenly spaced frames per source step,
// and the sound as long as the pictures.
TEST_F(MVVideoConverterTest, EverySpeedWritesItsFramesEvenlyAtTheirTimes)
{
    fixtures::MovieOptions options;
    options.frames = 120;
    options.framesPerSecond = 30;
    options.withAudio = true;
    const auto source = fixtures::writeMovie(home() / "in.mov", options);
    for (int rate2Pow : {-2, -1, 1, 2}) {
        SCOPED_TRACE(rate2Pow);
        Job running = job(source, rate2Pow);
        ASSERT_EQ(run(running), 0);
        const auto target = running.item->targetURL();
        const double rate = std::ldexp(1.0, rate2Pow);
        const int perStep = rate2Pow < 0 ? 1 << -rate2Pow : 1;
        const auto times = probedFrameTimes(target, "v:0");
        ASSERT_EQ(times.size(), size_t(1 + 119 * perStep));
        const double spacing = rate / 30 / perStep;
        for (size_t i = 0; i < times.size(); ++i)
            ASSERT_NEAR(times[i], double(i) * spacing, 1e-3) << i;
        const auto frames = fixtures::readVideoFrames(target);
        ASSERT_EQ(frames.size(), times.size());
        for (size_t k = 0; k < 120; ++k)
            ASSERT_EQ(frames[k * size_t(perStep)].index, int(k % 64));   // the colours repeat every 64 frames
        EXPECT_NEAR(probedDuration(target, "a:0"), 4 * rate, 0.05 + 0.1 * rate);
        std::filesystem::remove(target);
    }
}

TEST_F(MVVideoConverterTest, AMovieWithoutSoundConverts)
{
    Job running = job(movie(10, false), 1);
    ASSERT_EQ(run(running), 0);
    EXPECT_EQ(fixtures::readVideoFrames(running.item->targetURL()).size(), 10u);
    EXPECT_TRUE(av::Asset::create(running.item->targetURL())->tracksWithMediaType(av::MediaType::Audio).empty());
}

TEST_F(MVVideoConverterTest, TwoConvertersAtOnceKeepToTheirOwnSteps)
{
    const auto source = movie(10, false);
    Job slow = job(source, 1), fast = job(source, -1);
    fast.item->setTargetURL(home() / "Documents" / "fast.mov");
    slow.converter->start();
    fast.converter->start();
    EXPECT_EQ(waitForEnd(slow), 0);
    EXPECT_EQ(waitForEnd(fast), 0);
    EXPECT_EQ(fixtures::readVideoFrames(slow.item->targetURL()).size(), 10u);
    EXPECT_EQ(fixtures::readVideoFrames(fast.item->targetURL()).size(), 19u);
}

TEST_F(MVVideoConverterTest, TrimKeepsTheRangeAndTheMetadata)
{
    EXPECT_EQ(MVVideoConverter::cutRange(10, 0.25f, 0.75f),
              (MediaTimeRange{MediaTime::make(2500, 1000), MediaTime::make(5000, 1000)}));
    const auto source = movie(20);

    // Fractions within a ten-thousandth of the ends convert the whole movie without a trimmed copy.
    Job whole = job(source, 0, 0.00005f, 0.99995f);
    ASSERT_EQ(run(whole), 0);
    EXPECT_FALSE(std::filesystem::exists(MVVideoConverter::cutURL()));
    EXPECT_EQ(fixtures::readVideoFrames(whole.item->targetURL()).size(), 20u);

    Job cut = job(source, 0, 0.25f, 0.75f);
    ASSERT_EQ(run(cut), 0);
    expectTidy(cut, true);
    const auto frames = fixtures::readVideoFrames(cut.item->targetURL());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, 5);
    EXPECT_EQ(frames.back().index, 14);
    EXPECT_NEAR(av::Asset::create(cut.item->targetURL())->duration().seconds(), 1.0, 0.15);
    const auto metadata = av::Asset::create(cut.item->targetURL())->metadata();
    EXPECT_TRUE(std::any_of(metadata.begin(), metadata.end(), [](const av::MetadataItem& item) {
        return item.key == "com.apple.quicktime.make" && item.value == "Tessaro";
    }));
    // The private temporary folder keeps the trimmed copy.
    EXPECT_TRUE(std::filesystem::exists(MVVideoConverter::cutURL()));
    EXPECT_EQ(std::filesystem::status(MVVideoConverter::cutURL().parent_path()).permissions()
                  & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(MVVideoConverterTest, AQuarterTurnIsWrittenUpright)
{
    Job running = job(movie(5, false, AffineTransform{0, 1, -1, 0, 48, 0}));
    ASSERT_EQ(run(running), 0);
    EXPECT_EQ(running.recorder->rotation, LumioRotateRight);
    auto asset = av::Asset::create(running.item->targetURL());
    EXPECT_EQ(asset->tracksWithMediaType(av::MediaType::Video).front()->naturalSize(), (Size{48, 64}));
}

TEST_F(MVVideoConverterTest, CancelAtEveryStageLeavesNoFile)
{
    const auto source = movie(150);
    enum Stage { BeforeStart, Trimming, LoadingTracks, Priming, Recording, Finishing };
    for (Stage stage : {BeforeStart, Trimming, LoadingTracks, Priming, Recording, Finishing}) {
        SCOPED_TRACE(int(stage));
        std::filesystem::remove(home() / "Documents" / "converted.mov");
        Job running = job(source, 0, 0, stage == Trimming ? 0.9f : 1.0f);
        NotificationCenter::Token observer = 0;
        if (stage == Finishing) {
            // The writer has finished the file: the end has begun and a cancel changes nothing.
            observer = NotificationCenter::defaultCenter().addObserver(
                MVVideoConverter::endedNotification, nullptr, [converter = running.converter](const Notification&) {
                    dispatch::mainQueue().async([converter] { converter->cancel(); });
                });
        }
        if (stage == BeforeStart)
            running.converter->cancel();
        running.converter->start();
        if (stage == Trimming || stage == LoadingTracks)
            running.converter->cancel();
        if (stage == Priming) {
            // The graph and the writer are there; reading has not begun.
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return running.converter->isConverting(); }));
            running.converter->cancel();
        }
        if (stage == Recording) {
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !running.recorder->progress.empty(); }));
            EXPECT_TRUE(running.converter->isConverting());
            running.converter->cancel();
            running.converter->cancel();
        }
        const int result = waitForEnd(running);
        NotificationCenter::defaultCenter().removeObserver(observer);
        EXPECT_EQ(result, stage == Finishing ? 0 : 2);
        expectTidy(running, stage == Finishing);
        EXPECT_FALSE(running.converter->isConverting());
    }
}

TEST_F(MVVideoConverterTest, PauseHoldsTheConversionUntilResumed)
{
    // On the manual clock a frame is reported once the clock has moved half a second past the last report, so
    // after a move every frame the writer still takes shows up as a report.
    dispatch::RunLoop::main().useManualClock(100);
    Job running = job(movie(150));
    running.converter->start();
    auto reported = [&] { return !running.recorder->progress.empty() || !running.recorder->results.empty(); };
    ASSERT_TRUE(runClockUntil(reported, 0.01, 0.02));
    ASSERT_TRUE(running.recorder->results.empty());
    running.converter->pause();
    // While paused the writer keeps asking for frames on the processing queue, once between any two blocks
    // queued there; a frame taken while it was already being read may still arrive.
    auto letTheWriterAsk = [](int times) {
        for (int ask = 0; ask < times; ++ask) {
            runSynchronouslyOnVideoProcessingQueue([] {});
            dispatch::RunLoop::main().drain();
        }
    };
    // Frames already handed to the encoder when the pause came are still written and reported: wait until the
    // reports stop coming before holding the pause to account.
    size_t reportsWhenPaused = 0;
    const auto giveUp = std::chrono::steady_clock::now() + hangLimitDuration;
    do {
        reportsWhenPaused = running.recorder->progress.size();
        letTheWriterAsk(3);
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.2);
        dispatch::RunLoop::main().advance(1);
    } while (running.recorder->progress.size() != reportsWhenPaused && std::chrono::steady_clock::now() < giveUp);
    letTheWriterAsk(50);
    EXPECT_EQ(running.recorder->progress.size(), reportsWhenPaused);
    EXPECT_TRUE(running.recorder->results.empty());
    running.converter->resume();
    EXPECT_EQ(waitForEnd(running), 0);
    EXPECT_GT(running.recorder->progress.size(), reportsWhenPaused);
    EXPECT_EQ(fixtures::readVideoFrames(running.item->targetURL()).size(), 150u);
}

// The file cannot grow past its first bytes, so the writer fails when it writes out what it holds, at the end:
// the job has failed and nothing is at the target, although the source was read to its end.
TEST_F(MVVideoConverterTest, AWriterThatFailsWhileFinishingFailsTheJob)
{
    const auto source = movie(5, false);
    Job running = job(source);
    int result = -1;
    {
        FileSizeLimit full(512);
        result = run(running);
    }
    EXPECT_EQ(result, 1);
    expectTidy(running, false);
}

namespace {

// A writer that reports the movie written although its file was never finished: what is at its path is the start
// of a file, and its media writer never completed.
class IncompleteFileWriter : public LumioMovieWriter {
public:
    IncompleteFileWriter(std::filesystem::path url, Size size) : LumioMovieWriter(std::move(url), size) {}
    void endProcessing() override
    {
        assetWriter()->cancelWriting();
        const char start[] = {0, 0, 0, 20, 'f', 't', 'y', 'p', 'q', 't', ' ', ' '};
        std::ofstream(movieURL(), std::ios::binary).write(start, sizeof start);
        LumioMovieWriter::endProcessing();
    }
};

}

// Whatever the writer reported, a movie whose file the writer did not complete is no result: the job fails and
// nothing reaches the target.
TEST_F(MVVideoConverterTest, AMovieTheWriterDidNotCompleteFailsTheJob)
{
    MVVideoConverter::setWriterMakerForTesting([](const std::filesystem::path& url, Size size) {
        return std::static_pointer_cast<LumioMovieWriter>(makeLumio<IncompleteFileWriter>(url, size));
    });
    Job running = job(movie(5, false));
    const int result = run(running);
    MVVideoConverter::setWriterMakerForTesting({});
    EXPECT_EQ(result, 1);
    expectTidy(running, false);
}

TEST_F(MVVideoConverterTest, AMovieThatCannotBeReadFails)
{
    std::ofstream(home() / "text.mov") << "not a movie";
    for (const char* name : {"text.mov", "missing.mov"}) {
        SCOPED_TRACE(name);
        Job running = job(home() / name);
        EXPECT_EQ(run(running), 1);
        expectTidy(running, false);
    }
}

TEST_F(MVVideoConverterTest, SoundThatCannotBeStretchedFailsTheJobNotTheProcess)
{
    // 1/256 is below what the stretcher can do.
    Job running = job(movie(5), -8);
    EXPECT_EQ(run(running), 1);
    expectTidy(running, false);
}

TEST_F(MVVideoConverterTest, StretcherRunsAtTheJobsRateWhateverTheFirstBuffer)
{
    // At a quarter of the length, a first buffer of 1023 frames owes 255: a ratio of 255/1023 would leave every
    // later call short.
    Job running = job(home() / "unused.mov", -2);
    std::vector<int16_t> in(2 * 1024), out(2 * 256);
    for (size_t t = 0; t < 1024; ++t)
        in[2 * t] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(t) / 44100));
    std::optional<int64_t> written = running.converter->convertFrom(in.data(), 2 * 1023, out.data(), 2 * 255, 2, 48000);
    ASSERT_TRUE(written);
    EXPECT_LE(*written, 2 * 255);
    for (int call = 0; call < 20; ++call) {
        written = running.converter->convertFrom(in.data(), 2 * 1024, out.data(), 2 * 256, 2, 48000);
        ASSERT_TRUE(written);
        if (call >= 10) {
            EXPECT_EQ(*written, 2 * 256) << call;
        }
    }
    // The right channel was silent throughout, and stays so.
    for (size_t t = 0; t < 256; ++t)
        EXPECT_EQ(out[2 * t + 1], 0);
}

TEST_F(MVVideoConverterTest, ProgressComesAtMostEveryHalfSecondAndOnlyWhileActive)
{
    const auto source = movie(20);
    dispatch::RunLoop::main().useManualClock(100);
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        std::filesystem::remove(home() / "Documents" / "converted.mov");
        if (!active)
            ui::Application::shared().resignActive();
        Job running = job(source);
        running.converter->start();
        // The clock moves only until the first report (the steps before recording wait on it), then stands still.
        auto reported = [&] { return !running.recorder->progress.empty() || !running.recorder->results.empty(); };
        EXPECT_TRUE(runClockUntil(reported, 0.01, 0.02));
        EXPECT_EQ(waitForEnd(running), 0);
        EXPECT_EQ(running.recorder->progress.size(), active ? 1u : 0u);
    }
}

}

}
