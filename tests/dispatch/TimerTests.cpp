/*
 * Tests the main run loop's timers and delayed blocks on a manual clock, which moves only when a
 * test calls advance, so firing times can be compared exactly. The fixture switches to that clock
 * in SetUp and, in TearDown, drains what is left before the real clock returns. Each test then
 * records events stamped with the clock's time, counts firings, or checks whether timers are still
 * valid.
 */
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace timertests {

using namespace dispatch;

namespace {

class TimersOnManualClock : public testing::Test {
protected:
    void SetUp() override { RunLoop::main().useManualClock(0); }
    // Blocks a test leaves posted are run here, before the clock changes, so none of them carries
    // over into the next test.
    void TearDown() override
    {
        RunLoop::main().drain();
        RunLoop::main().useRealClock();
    }

    // Under the manual clock, now() is exactly the time the current advance has reached, which is
    // why the expected times can be compared with plain equality.
    void record(std::string what) { m_events.emplace_back(std::move(what), RunLoop::main().now()); }

    std::vector<std::pair<std::string, double>> m_events;
};

using Events = std::vector<std::pair<std::string, double>>;

}

TEST_F(TimersOnManualClock, TimersAndDelayedBlocksFireInTimeOrderEachAtItsOwnTime)
{
    auto repeating = Timer::scheduled(0.25, true, [&](Timer&) { record("repeat"); });
    auto oneShot = Timer::scheduled(0.3, false, [&](Timer&) {
        record("one-shot");
        mainQueue().async([&] { record("posted by one-shot"); });
    });
    mainQueue().after(0.1, [&] { record("after"); });
    mainQueue().after(0.5, [&] { record("after at repeat time"); });

    // A single advance runs everything due up to and including 1.0 in time order. The block posted
    // by the one-shot runs at 0.3, before the repeat at 0.5. At 0.5 the repeat fires before the
    // delayed block due at the same time.
    RunLoop::main().advance(1.0);

    EXPECT_EQ(m_events,
              (Events{{"after", 0.1},
                      {"repeat", 0.25},
                      {"one-shot", 0.3},
                      {"posted by one-shot", 0.3},
                      {"repeat", 0.5},
                      {"after at repeat time", 0.5},
                      {"repeat", 0.75},
                      {"repeat", 1.0}}));
    EXPECT_DOUBLE_EQ(RunLoop::main().now(), 1.0);
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_TRUE(repeating->isValid());
    repeating->invalidate();
}

TEST_F(TimersOnManualClock, RepeatingTimerKeepsToItsScheduleAcrossAdvances)
{
    int firings = 0;
    auto timer = Timer::scheduled(0.1, true, [&](Timer&) { ++firings; });
    // With a period of 0.1, the firings at 0.1 through 1.0 make 10. The next is due at 1.1, so
    // 0.05 reaches nothing and a further 0.05 reaches it.
    RunLoop::main().advance(1.0);
    EXPECT_EQ(firings, 10);
    RunLoop::main().advance(0.05);
    EXPECT_EQ(firings, 10);
    RunLoop::main().advance(0.05);
    EXPECT_EQ(firings, 11);

    // Firing by hand runs the block without moving the schedule.
    timer->fire();
    EXPECT_EQ(firings, 12);
    // The manual fire left the next due time at 1.2, so advancing from 1.1 to 1.2 adds exactly
    // one.
    RunLoop::main().advance(0.1);
    EXPECT_EQ(firings, 13);

    timer->invalidate();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(firings, 13);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimersOnManualClock, InvalidatedTimerNeverFiresAndOneShotIsSpentByFiring)
{
    int firings = 0;
    auto cancelled = Timer::scheduled(0.5, false, [&](Timer&) { ++firings; });
    cancelled->invalidate();
    auto oneShot = Timer::scheduled(0.5, false, [&](Timer&) { firings += 10; });
    oneShot->fire();
    EXPECT_FALSE(oneShot->isValid());
    // A spent one-shot's second fire adds nothing. The total of 10 is the first fire alone; the
    // cancelled timer never adds its 1.
    oneShot->fire();
    RunLoop::main().advance(2.0);
    EXPECT_EQ(firings, 10);
}

TEST_F(TimersOnManualClock, TimerInvalidatedInsideItsBlockStopsAndIsReleased)
{
    int firings = 0;
    std::weak_ptr<Timer> weak = Timer::scheduled(0.2, true, [&](Timer& timer) {
        if (++firings == 3)
            timer.invalidate();
    });
    EXPECT_FALSE(weak.expired()) << "the run loop keeps a scheduled timer alive";
    RunLoop::main().advance(5.0);
    EXPECT_EQ(firings, 3);
    // The pointer expiring after the third firing shows the loop let go of the timer once it was
    // invalidated inside its own block.
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimersOnManualClock, SwitchingClocksKeepsWhatRemainsOfEachDelay)
{
    bool fired = false;
    mainQueue().after(5, [&] { fired = true; });
    RunLoop::main().advance(1);
    // Of the 5-second delay, 4 remain after the first advance, so on the new clock it is due at
    // 104: 3.9 falls short and 0.1 more reaches it.
    RunLoop::main().useManualClock(100);
    RunLoop::main().advance(3.9);
    EXPECT_FALSE(fired);
    RunLoop::main().advance(0.1);
    EXPECT_TRUE(fired);
}

// A time that is not a number has no place among the timers kept in time order: the run loop refuses it, its block
// never runs, the others fire as before, and a cancel of what was refused does nothing.
TEST_F(TimersOnManualClock, ATimeThatIsNotANumberIsRefusedAndTheOthersKeepTheirOrder)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    auto early = Timer::scheduled(1, false, [&](Timer&) { record("early"); });
    const uint64_t refused = RunLoop::main().scheduleAt(notANumber, [&] { record("refused"); });
    auto timer = Timer::scheduled(notANumber, true, [&](Timer&) { record("timer"); });
    mainQueue().after(notANumber, [&] { record("after"); });
    auto late = Timer::scheduled(2, false, [&](Timer&) { record("late"); });
    EXPECT_EQ(refused, 0u);
    EXPECT_FALSE(timer->isValid());
    // The refused schedule returned 0, so this cancel must leave every other entry alone.
    RunLoop::main().cancel(refused);
    timer->invalidate();
    RunLoop::main().advance(0.5);
    // late is cancelled at 0.5, before its time of 2, which leaves early at 1 as the only firing.
    late->invalidate();
    RunLoop::main().advance(3);
    EXPECT_EQ(m_events, (Events{{"early", 1}}));
}

TEST_F(TimersOnManualClock, AfterDispatchesToItsQueueOnceTheDelayHasPassed)
{
    auto queue = SerialQueue::create("after-target");
    std::atomic<bool> ranOnQueue = false;
    queue->after(2.0, [&] { ranOnQueue = queue->isCurrent(); });
    RunLoop::main().advance(1.9);
    // An empty sync returns only after blocks already sent to the queue have run, so ranOnQueue
    // can be read safely here.
    queue->sync([] {});
    EXPECT_FALSE(ranOnQueue);
    RunLoop::main().advance(0.1);
    queue->sync([] {});
    EXPECT_TRUE(ranOnQueue);
}

}
