#include <gtest/gtest.h>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/playback/Player.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoFramer.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoStreamFramer.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/support/TempHome.h"

#include <thread>

namespace lumioframertests {

namespace {

struct Shown {
    MediaTime time;
    int index;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << shown.time.description() << " #" << shown.index;
}

// A pass-through filter behind the framer that notes the time and the picture (its index) of every frame.
class LumioFramerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        fixtures::MovieOptions options;
        options.frames = 10;
        m_movie = fixtures::writeMovie(home() / "in.mov", options);
        m_filter->setFrameProcessingCompletionBlock([this](LumioOutput&, const MediaTime& time) {
            const Rgba pixel = readFramebuffer(*m_filter).at(8, 8);
            m_shown.push_back({time,
                               fixtures::indexFromPixel(0xff000000u | uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8
                                                        | uint32_t(pixel[2]))});
        });
        m_filter->addTarget(m_end);
    }
    Shown last()
    {
        return readOnVideoProcessingQueue([&] { return m_shown.empty() ? Shown{} : m_shown.back(); });
    }
    size_t count()
    {
        return readOnVideoProcessingQueue([&] { return m_shown.size(); });
    }

    std::filesystem::path m_movie;
    std::shared_ptr<LumioClearFilter> m_filter = makeLumio<LumioClearFilter>();
    std::shared_ptr<RecordingTarget> m_end = std::make_shared<RecordingTarget>();
    std::vector<Shown> m_shown;   // processing queue
};

TEST_F(LumioFramerTest, FramerShowsTheFirstFrameLaterThanTheAskedTimeWithItsOwnTime)
{
    auto framer = makeLumio<LumioVideoFramer>(av::Asset::create(m_movie));
    framer->addTarget(m_filter);
    framer->startProcessing();
    EXPECT_EQ(last(), (Shown{MediaTime::make(0, 600), 0}));

    struct Case {
        const char* what;
        MediaTime asked;
        Shown shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"between frames", MediaTime::make(25, 100), {MediaTime::make(180, 600), 3}},
             {"the frame shown: the next one", MediaTime::make(3, 10), {MediaTime::make(240, 600), 4}},
             {"a later frame's own time: the one after it", MediaTime::make(1, 2), {MediaTime::make(360, 600), 6}},
             {"the same millisecond as the frame shown", MediaTime::make(6004, 10000), {MediaTime::make(420, 600), 7}},
             {"earlier: nothing", MediaTime::make(1, 10), {MediaTime::make(420, 600), 7}},
         }) {
        SCOPED_TRACE(c.what);
        framer->readVideoFrameWithTime(c.asked);
        EXPECT_EQ(last(), c.shown);
        EXPECT_EQ(framer->currentTime(), c.shown.time);
    }
    const size_t before = count();
    framer->seekToTime(MediaTime::make(8, 10));
    EXPECT_EQ(last(), (Shown{MediaTime::make(480, 600), 8}));
    EXPECT_EQ(framer->currentTime(), MediaTime::make(8, 10));
    framer->readVideoFrameWithTime(MediaTime::make(5, 1));
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(framer->videoEncodingIsFinished());
    EXPECT_EQ(m_end->m_endProcessingCount, 1);

    framer->setOutputImageOrientation(4);
    EXPECT_EQ(readOnVideoProcessingQueue([&] { return m_filter->inputRotation(); }), LumioRotateLeft);
}

TEST_F(LumioFramerTest, AStartOnTheLoadingThreadAndReadsOnTheCallersThreadDoNotRace)
{
    auto framer = makeLumio<LumioVideoFramer>(m_movie);
    framer->addTarget(m_filter);
    for (int start = 0; start < 3; ++start) {
        framer->seekToTime(MediaTime::make(start, 10));   // the movie is opened on the loading thread
        // The caller goes on asking for later frames while the run it reads from is being replaced.
        for (int step = 0; step < 200 && !framer->videoEncodingIsFinished(); ++step) {
            framer->readVideoFrameWithTime(MediaTime::make(step, 100));
            (void)framer->currentTime();
            std::this_thread::yield();
        }
    }
    // Once the last start has its movie open, a time past the end finishes the run.
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] {
        framer->readVideoFrameWithTime(MediaTime::make(5, 1));
        return count() > 0 && framer->videoEncodingIsFinished();
    }));
}

// The stream framer shows the newest loaded frame: half a second before the end of the loaded movie (all of it,
// here), stamped 1/30 s, and does not follow the player.
TEST_F(LumioFramerTest, StreamFramerShowsTheFrameHalfASecondBeforeTheLoadedEnd)
{
    auto& runLoop = dispatch::RunLoop::main();
    runLoop.useManualClock(10);
    auto framer = makeLumio<LumioVideoStreamFramer>(m_movie);
    framer->addTarget(m_filter);
    framer->startProcessing();
    const Shown newest{MediaTime::make(1, 30), 5};
    EXPECT_EQ(last(), newest);

    // The output's report of new data (the player's frames) finds no newer frame at the read point.
    framer->player()->play();
    for (int tick = 0; tick < 12; ++tick)
        runLoop.advance(0.1);
    runLoop.useRealClock();
    EXPECT_EQ(count(), 1u);

    framer->updateFromLastSampleBuffer();
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(last(), newest);
    framer->endProcessing();
    EXPECT_EQ(m_end->m_endProcessingCount, 1);
}

}

}
