/*
 * Plays a generated one-second movie of ten frames under a manual run-loop clock, so time moves
 * only when a test advances it. The tests check playback time at different rates, the end
 * notification, periodic observers, seek replacement and clamping, frame stepping, the frames that
 * the video output and layer show, and delegate reports. The fixture switches clocks before making
 * the item and player. Tear-down releases both, drains the loop so queued work runs, and only then
 * restores the real clock.
 */
#include "platform/av/media/playback/Player.h"
#include "platform/av/media/playback/PlayerItemVideoOutput.h"
#include "platform/av/media/playback/PlayerLayer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace playertests {

using namespace av;

namespace {

// A one-second movie of ten frames, played on the run loop's manual clock.
class PlayerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // With the manual clock, advance() moves time by exact amounts, which is why times are
        // expected to within 1e-6.
        dispatch::RunLoop::main().useManualClock();
        auto path = fixtures::writeMovie(home() / "movie.mov", {.codec = VideoCodec::JPEG, .frames = 10});
        item = PlayerItem::create(Asset::create(path));
        player = Player::create(item);
    }
    void TearDown() override
    {
        player.reset();
        item.reset();
        // Draining after release lets work the player queued run while the manual clock is still
        // in use.
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    static double seconds(const MediaTime& time) { return time.seconds(); }

    std::shared_ptr<PlayerItem> item;
    std::shared_ptr<Player> player;
};

}

TEST_F(PlayerTest, TimeFollowsTheClockAtTheRateAndPlayStopsAtTheEnd)
{
    ASSERT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(item->duration(), MediaTime::make(1000, 1000));
    int ends = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(PlayerItem::didPlayToEndTimeNotification, item.get(),
                                                                 [&](const Notification&) { ++ends; });

    player->play();
    dispatch::RunLoop::main().advance(0.35);
    EXPECT_NEAR(seconds(player->currentTime()), 0.35, 1e-6);
    player->setRate(2);
    dispatch::RunLoop::main().advance(0.1);
    // 0.35 s at rate 1, then 0.1 s at rate 2 adding 0.2, makes 0.55.
    EXPECT_NEAR(seconds(item->currentTime()), 0.55, 1e-6);
    player->pause();
    // While paused, five seconds of clock move the time not at all.
    dispatch::RunLoop::main().advance(5);
    EXPECT_NEAR(seconds(player->currentTime()), 0.55, 1e-6);
    EXPECT_EQ(ends, 0);

    player->play();
    // Two seconds is past the remaining 0.45 s of movie, so play ends once, the rate drops to 0
    // and the time stops at the duration.
    dispatch::RunLoop::main().advance(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(player->currentTime(), item->duration());
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(PlayerTest, PeriodicObserverFiresWhilePlayingAndOnJumps)
{
    std::vector<double> times;
    player->addPeriodicTimeObserver(MediaTime::make(1, 4),
                                    [&](const MediaTime& time) { times.push_back(time.seconds()); });
    // Adding the observer may report at once; draining and clearing keeps only the reports from
    // playback.
    dispatch::RunLoop::main().drain();
    times.clear();

    player->play();
    dispatch::RunLoop::main().advance(0.6);
    player->pause();
    dispatch::RunLoop::main().drain();
    // Play starts (0), every quarter second (0.25, 0.5), play stops (0.6).
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[0], 0, 1e-6);
    EXPECT_NEAR(times[1], 0.25, 1e-6);
    EXPECT_NEAR(times[2], 0.5, 1e-6);
    EXPECT_NEAR(times[3], 0.6, 1e-6);

    times.clear();
    player->seekToTime(MediaTime::make(8, 10));
    // While paused, a seek reports once, at the new time 0.8.
    dispatch::RunLoop::main().advance(1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 0.8, 1e-6);
}

TEST_F(PlayerTest, ALaterSeekReplacesAnEarlierOneAndTimesStayInTheMovie)
{
    std::vector<bool> finished;
    player->seekToTime(MediaTime::make(3, 10), [&](bool done) { finished.push_back(done); });
    // The second seek replaces the first, whose handler gets false. The 5 s target lies past the
    // one-second movie, so the current time is already clamped to the duration.
    player->seekToTime(MediaTime::make(5, 1), [&](bool done) { finished.push_back(done); });
    EXPECT_EQ(player->currentTime(), item->duration());
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(finished, (std::vector<bool>{false, true}));
    // A negative target clamps to zero.
    item->seekToTime(MediaTime::make(-2, 1));
    EXPECT_EQ(player->currentTime(), MediaTime::zero());
}

TEST_F(PlayerTest, StepsByWholeFramesAndStopsAtEitherEnd)
{
    player->play();
    dispatch::RunLoop::main().advance(0.15);
    struct Case {
        int count;
        double time;
    };
    // Frames start every 0.1 s and 0.15 lies in frame 1, so 2 steps land on 0.3, then -1 on 0.2.
    // -10 clamps to 0 and +100 clamps to the last frame at 0.9; each step leaves the rate at 0.
    for (auto [count, time] : std::initializer_list<Case>{{2, 0.3}, {-1, 0.2}, {-10, 0}, {100, 0.9}}) {
        item->stepByCount(count);
        EXPECT_NEAR(seconds(player->currentTime()), time, 1e-9) << "step " << count;
        EXPECT_EQ(player->rate(), 0);
    }
    EXPECT_TRUE(item->canStepForward());
}

TEST_F(PlayerTest, OutputAndLayerShowTheFrameAtTheTime)
{
    auto output = PlayerItemVideoOutput::create();
    item->addOutput(output);
    // 0.45 falls in frame 4, which starts at 0.4.
    EXPECT_TRUE(output->hasNewPixelBufferForItemTime(MediaTime::make(45, 100)));
    MediaTime shown;
    auto frame = output->copyPixelBufferForItemTime(MediaTime::make(45, 100), &shown);
    ASSERT_TRUE(frame);
    EXPECT_EQ(fixtures::indexFromPixel(frame->bgraPixel(10, 10)), 4);
    EXPECT_EQ(shown.seconds(), 0.4);
    // 0.49 is still frame 4, already copied, so nothing is new; 0.5 begins frame 5.
    EXPECT_FALSE(output->hasNewPixelBufferForItemTime(MediaTime::make(49, 100)));
    EXPECT_TRUE(output->hasNewPixelBufferForItemTime(MediaTime::make(5, 10)));

    auto layer = PlayerLayer::create(player);
    layer->setFrame({0, 0, 128, 128});
    ASSERT_TRUE(layer->isReadyForDisplay());
    // The picture is fitted into the 128 × 128 layer as 128 × 96 with 16 above, centred
    // vertically.
    EXPECT_EQ(layer->videoRect(), (Rect{0, 16, 128, 96}));
    item->stepByCount(7);
    auto shownFrame = layer->currentFrame();
    ASSERT_TRUE(shownFrame);
    EXPECT_EQ(fixtures::indexFromPixel(shownFrame->bgraPixel(10, 10)), 7);
    // No frame starts at 1.0, so seeking to the duration shows the last frame, 9.
    player->seekToTime(item->duration());
    shownFrame = layer->currentFrame();
    ASSERT_TRUE(shownFrame);
    EXPECT_EQ(fixtures::indexFromPixel(shownFrame->bgraPixel(10, 10)), 9);
}

TEST_F(PlayerTest, OutputReportsNewMediaDataOncePerRequestAndSeeksAsFlushes)
{
    struct Reports : PlayerItemVideoOutputDelegate {
        int changes = 0, flushes = 0;
        void outputMediaDataWillChange(PlayerItemVideoOutput&) override { ++changes; }
        void outputSequenceWasFlushed(PlayerItemVideoOutput&) override { ++flushes; }
    };
    auto& loop = dispatch::RunLoop::main();
    auto output = PlayerItemVideoOutput::create();
    item->addOutput(output);
    auto reports = std::make_shared<Reports>();
    output->setDelegate(reports, dispatch::mainQueue());

    // Nothing copied yet: the frame on display is new data at once.
    output->requestNotificationOfMediaDataChangeWithAdvanceInterval(0.02);
    loop.drain();
    EXPECT_EQ(reports->changes, 1);

    // Copied and paused: nothing new comes, however long.
    ASSERT_TRUE(output->copyPixelBufferForItemTime(item->currentTime()));
    output->requestNotificationOfMediaDataChangeWithAdvanceInterval(0.02);
    loop.advance(2);
    EXPECT_EQ(reports->changes, 1);

    // Playing ten frames a second: told the advance interval before the next frame is due, once.
    player->play();
    // At ten frames a second the next frame is due at 0.1, so with a 0.02 interval the report
    // comes at 0.08: not by 0.07, but by 0.09. A further 0.5 s brings no report because only one
    // was requested.
    loop.advance(0.07);
    EXPECT_EQ(reports->changes, 1);
    loop.advance(0.02);
    EXPECT_EQ(reports->changes, 2);
    loop.advance(0.5);
    EXPECT_EQ(reports->changes, 2);

    EXPECT_EQ(reports->flushes, 0);
    // A seek reaches the delegate as a flush.
    player->seekToTime(MediaTime::make(1, 2));
    loop.drain();
    EXPECT_EQ(reports->flushes, 1);
}

}
