#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "tests/support/HangLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace queuetests {

using namespace dispatch;

namespace {

// Collects the log's error lines while alive.
class ErrorLog {
public:
    ErrorLog()
    {
        m_previous = zlog::setSink([this](zlog::Level level, std::string_view line) {
            if (level == zlog::Level::Error)
                m_lines.emplace_back(line);
        });
    }
    ~ErrorLog() { zlog::setSink(m_previous); }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    zlog::Sink m_previous;
    std::vector<std::string> m_lines;   // written by whichever thread logs; read after the work is joined
};

}

TEST(SerialQueue, RunsBlocksInOrderOnOneThreadOfItsOwn)
{
    auto queue = SerialQueue::create("order");
    EXPECT_EQ(queue->label(), "order");
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }
    queue->sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(SerialQueue, RunsAtOnceWhenAlreadyOnItAndKeepsOrderOtherwise)
{
    auto queue = SerialQueue::create("run-here");
    std::vector<std::string> events;
    Semaphore outsideQueued;
    queue->async([&] {
        outsideQueued.wait();
        events.push_back("a");
        queue->asyncOrRunHere([&] { events.push_back("b"); });
        queue->syncOrRunHere([&] { events.push_back("c"); });
        queue->async([&] { events.push_back("e"); });
        events.push_back("d");
    });
    queue->asyncOrRunHere([&] { events.push_back("queued from outside"); });
    outsideQueued.signal();
    bool onQueue = false;
    queue->syncOrRunHere([&] { onQueue = queue->isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue->isCurrent());
    queue->sync([] {});
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c", "d", "queued from outside", "e"}));
}

TEST(SerialQueue, SyncOnItsOwnThreadIsAnErrorThatRunsAtOnce)
{
    ErrorLog log;
    auto queue = SerialQueue::create("self-sync");
    std::vector<int> order;
    queue->sync([&] {
        queue->sync([&] { order.push_back(1); });
        order.push_back(2);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("self-sync"), std::string::npos);
}

TEST(SerialQueue, QueueSpecificValuesBelongToTheQueueRunning)
{
    static const int key = 0;
    int firstValue = 1, secondValue = 2;
    auto first = SerialQueue::create("first");
    auto second = SerialQueue::create("second");
    first->setSpecific(&key, &firstValue);
    second->setSpecific(&key, &secondValue);

    EXPECT_EQ(first->getSpecific(&key), &firstValue);
    EXPECT_EQ(SerialQueue::getCurrentSpecific(&key), nullptr);
    void* seenOnFirst = nullptr;
    void* seenOnSecondFromFirst = nullptr;
    first->sync([&] {
        seenOnFirst = SerialQueue::getCurrentSpecific(&key);
        second->sync([&] { seenOnSecondFromFirst = SerialQueue::getCurrentSpecific(&key); });
    });
    EXPECT_EQ(seenOnFirst, &firstValue);
    EXPECT_EQ(seenOnSecondFromFirst, &secondValue);

    first->setSpecific(&key, nullptr);
    void* afterRemoval = &firstValue;
    first->sync([&] { afterRemoval = SerialQueue::getCurrentSpecific(&key); });
    EXPECT_EQ(afterRemoval, nullptr);
}

TEST(SerialQueue, DestroyedOnTheMainThreadWhileItsBlockWaitsOnTheMainQueue)
{
    auto queue = SerialQueue::create("waits-on-main");
    std::atomic<bool> started = false;
    bool ranOnMain = false;
    queue->async([&] {
        started = true;
        mainQueue().sync([&] { ranOnMain = isMainThread(); });
    });
    ASSERT_TRUE(RunLoop::main().runPostedUntil([&] { return started.load(); }, 10));
    queue.reset();   // joins the thread, which needs the main thread to run its sync
    EXPECT_TRUE(ranOnMain);
}

// The end of a queue: it gives up at its limit while a block is held, then does what it was given and what its blocks
// give it, serving the main queue for a block that waits for it, and for a block that hands the main queue work which
// gives the queue more as the queue runs dry; once ended, it takes nothing, and a sync sent then neither waits nor
// runs.
TEST(SerialQueue, EndsOnceItHasDoneItsWorkAndTakesNoMore)
{
    ErrorLog log;
    auto queue = SerialQueue::create("ending");
    Semaphore release;
    std::vector<std::string> ran;   // written on the queue and on the main thread in turn, read once it has ended
    queue->async([&] {
        release.wait(hangLimit);
        mainQueue().sync([&] { ran.push_back("on the main queue"); });
        queue->async([&] {
            ran.push_back("given by its block");
            mainQueue().async([&] { queue->async([&] { ran.push_back("given by the main queue"); }); });
        });
    });
    queue->async([&] { ran.push_back("queued"); });
    EXPECT_FALSE(queue->shutDown(0));
    release.signal();
    ASSERT_TRUE(queue->shutDown(hangLimit));
    EXPECT_EQ(
        ran,
        (std::vector<std::string>{"on the main queue", "queued", "given by its block", "given by the main queue"}));

    queue->async([&] { ran.push_back("after the end"); });
    queue->sync([&] { ran.push_back("after the end"); });
    EXPECT_EQ(ran.size(), 4u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("ending"), std::string::npos);
}

// The same end asked for from a thread other than the main one: it gives up at its limit while a block is held (for
// two seconds at most, released by the test as soon as the end has answered), then does what it was given and what
// its blocks give it.
TEST(SerialQueue, EndedFromAnotherThreadItDoesItsWorkFirstAndGivesUpAtItsLimit)
{
    auto queue = SerialQueue::create("ending-elsewhere");
    Semaphore release;
    std::vector<std::string> ran;   // written on the queue, read once it has ended
    queue->async([&] {
        release.wait(2);
        queue->async([&] { ran.push_back("given by its block"); });
    });
    queue->async([&] { ran.push_back("queued"); });
    bool endedHeld = true, ended = false;
    std::chrono::duration<double> waited{};
    std::thread([&] {
        const auto began = std::chrono::steady_clock::now();
        endedHeld = queue->shutDown(0.2);
        waited = std::chrono::steady_clock::now() - began;
        release.signal();
        ended = queue->shutDown(hangLimit);
    }).join();
    EXPECT_FALSE(endedHeld);
    EXPECT_GE(waited.count(), 0.2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ran, (std::vector<std::string>{"queued", "given by its block"}));
}

TEST(MainQueue, SyncFromAnotherThreadRunsOnTheMainThreadInOrder)
{
    EXPECT_TRUE(isMainThread());
    std::vector<std::string> events;   // touched on the main thread only
    std::atomic<bool> done = false;
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        mainQueue().async([&] { events.push_back("async"); });
        mainQueue().sync([&] { events.push_back(isMainThread() ? "sync on main" : "sync elsewhere"); });
        done = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(events, (std::vector<std::string>{"async", "sync on main"}));

    bool ranAtOnce = false;
    mainQueue().sync([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST(RunLoop, RunUntilGivesUpAfterItsRealTimeoutWhetherIdleOrKeptBusy)
{
    // A loop that ignored its timeout would wait for ever: the condition, and the work that keeps posting more,
    // give in at the hang limit instead, so that fault reads as a failure rather than a hung test.
    constexpr double timeout = 0.05;
    constexpr auto safetyNet = hangLimitDuration;
    for (bool keptBusy : {false, true}) {
        SCOPED_TRACE(keptBusy ? "kept busy by a block that posts itself again" : "idle");
        const auto start = std::chrono::steady_clock::now();
        auto pastSafetyNet = [&] { return std::chrono::steady_clock::now() - start > safetyNet; };
        std::function<void()> repost = [&] {
            if (!pastSafetyNet())
                RunLoop::main().post(repost);
        };
        if (keptBusy)
            RunLoop::main().post(repost);
        const bool done = RunLoop::main().runUntil(pastSafetyNet, timeout);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(done);
        EXPECT_GE(waited, std::chrono::duration<double>(timeout));
        EXPECT_LT(waited, safetyNet);
        repost = [] {};   // the block still posted ends the chain when drained
        RunLoop::main().drain();
    }
}

TEST(RunLoop, RunServesOtherThreadsUntilStopped)
{
    int ran = 0;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            mainQueue().sync([&] { ++ran; });
        mainQueue().async([] { RunLoop::main().stop(); });
    });
    RunLoop::main().run();
    worker.join();
    EXPECT_EQ(ran, 3);
}

TEST(GlobalQueue, GroupNotifiesOnceEveryBlockHasFinished)
{
    Group group;
    std::atomic<int> finished = 0;
    for (auto priority : {Priority::Background, Priority::Low, Priority::Default, Priority::High}) {
        for (int i = 0; i < 10; ++i) {
            group.async(globalQueue(priority), [&] {
                std::this_thread::yield();
                ++finished;
            });
        }
    }
    int seenByNotify = -1;
    bool notified = false;
    group.notify(mainQueue(), [&] {
        seenByNotify = finished;
        notified = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return notified; }));
    EXPECT_EQ(seenByNotify, 40);
    EXPECT_TRUE(group.wait(0));
}

TEST(Group, EnterLeaveWaitAndNotifyWhenEmpty)
{
    ErrorLog log;
    Group group;
    group.enter();
    EXPECT_FALSE(group.wait(0.01));
    globalQueue().async([&] { group.leave(); });
    EXPECT_TRUE(group.wait(hangLimit));

    bool notified = false;
    group.notify(mainQueue(), [&] { notified = true; });
    RunLoop::main().drain();
    EXPECT_TRUE(notified);

    group.leave();
    EXPECT_EQ(log.lines().size(), 1u);
    group.enter();
    EXPECT_FALSE(group.wait(0)) << "an unbalanced leave must not let a later enter count for nothing";
    group.leave();
}

TEST(GlobalQueue, SyncWaitsForTheBlockAndBlocksRunOffTheCallingThread)
{
    auto& queue = globalQueue(Priority::High);
    std::atomic<bool> current = false;
    std::thread::id ranOn;
    queue.sync([&] {
        current = queue.isCurrent();
        ranOn = std::this_thread::get_id();
        bool nested = false;
        queue.sync([&] { nested = true; });
        EXPECT_TRUE(nested);
    });
    EXPECT_TRUE(current);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(queue.isCurrent());
}

// The wait that ends a test's work: it lets go of the blocks' held ends, returns only once every block, those
// queued behind the running ones and what each captured included, is over, and leaves the queues taking work.
TEST(GlobalQueue, WaitingUntilIdleOutlastsEveryBlockAndWhatItHoldsAndKeepsTheQueues)
{
    std::atomic<int> captured = 0;   // alive captures of the blocks below
    struct Capture {
        explicit Capture(std::atomic<int>& alive) : alive(alive) { ++alive; }
        ~Capture() { --alive; }
        std::atomic<int>& alive;
    };
    Group behind;
    behind.enter();
    {
        const HeldBlockEnds held;
        auto capture = std::make_shared<Capture>(captured);
        for (Priority priority : {Priority::Background, Priority::Default})
            globalQueue(priority).async([capture, &behind] {
                behind.wait(hangLimit);
                globalQueue(Priority::Low).async([capture] {});
            });
    }
    EXPECT_EQ(captured, 1);
    behind.leave();
    ASSERT_TRUE(waitUntilGlobalQueuesIdle(hangLimit));
    EXPECT_EQ(captured, 0);

    std::atomic<bool> ran = false;
    globalQueue().async([&] { ran = true; });
    ASSERT_TRUE(waitUntilGlobalQueuesIdle(hangLimit));
    EXPECT_TRUE(ran);
}

// A block is over only once what it captured is let go: a capture whose end takes long (a screen torn down, a file
// flushed as it closes) still counts while it goes, so the wait does not return in the middle of it.
TEST(GlobalQueue, WaitingUntilIdleOutlastsACaptureStillBeingLetGo)
{
    Semaphore ending, ended;
    struct SlowToEnd {
        Semaphore& ending;
        Semaphore& ended;
        ~SlowToEnd()
        {
            ending.signal();
            ended.wait(hangLimit);
        }
    };
    globalQueue().async([capture = std::make_shared<SlowToEnd>(ending, ended)] {});
    ASSERT_TRUE(ending.wait(hangLimit));
    EXPECT_FALSE(waitUntilGlobalQueuesIdle(0)) << "the queues were idle while a block's capture was still ending";
    ended.signal();
    EXPECT_TRUE(waitUntilGlobalQueuesIdle(hangLimit));
}

// What only the main thread may tear down goes there, also when another thread lets go of it last.
TEST(MainQueue, WhatIsDestroyedOnTheMainThreadGoesThereFromTheLastOwnersThread)
{
    struct Noted {
        explicit Noted(std::atomic<std::thread::id>& on) : on(on) {}
        ~Noted() { on = std::this_thread::get_id(); }
        std::atomic<std::thread::id>& on;
    };
    std::atomic<std::thread::id> destroyedOn{};
    destroyedOnMainThread(new Noted(destroyedOn)).reset();
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());

    destroyedOn = std::thread::id();
    std::thread([owner = destroyedOnMainThread(new Noted(destroyedOn))]() mutable { owner.reset(); }).join();
    EXPECT_EQ(destroyedOn.load(), std::thread::id());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return destroyedOn.load() != std::thread::id(); }, hangLimit));
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());
}

TEST(Semaphore, CountsSignalsAndTimesOut)
{
    Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0.01));
    std::thread signaller([&] { semaphore.signal(); });
    EXPECT_TRUE(semaphore.wait(hangLimit));
    signaller.join();
}

// The pools shut down once per process, so each case here shuts them down in a process of its own (a death
// test's child, started afresh), and ends it with its verdict as the exit status.
TEST(GlobalQueueShutDown, ABlockItDropsLeavesItsGroupBeforeItWaitsAndASyncRunsOnTheCaller)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(unsigned(3 * hangLimit));   // a wait that never ends fails the case instead of holding the run
            // Every thread of a pool runs a block that waits for a group whose own block is queued behind them:
            // the shut-down lets that block go first, or it would wait for the running ones for ever.
            constexpr int poolThreads = 16;
            Queue& busy = globalQueue(Priority::Background);
            Group behind;
            behind.enter();   // held until the block behind them is queued, so no wait ends before
            Semaphore started;
            std::atomic<int> waitsEnded = 0;
            for (int i = 0; i < poolThreads; ++i)
                busy.async([&] {
                    started.signal();
                    if (behind.wait(hangLimit))
                        ++waitsEnded;
                });
            for (int i = 0; i < poolThreads; ++i)
                started.wait(hangLimit);
            std::atomic<bool> behindRan = false;
            behind.async(busy, [&] { behindRan = true; });
            behind.leave();
            const bool ended = shutDownGlobalQueues(hangLimit);

            // Refused outright: the group is left, and a sync runs its block on the calling thread.
            Group refused;
            std::atomic<bool> refusedRan = false;
            refused.async(globalQueue(Priority::High), [&] { refusedRan = true; });
            bool synced = false;
            globalQueue().sync([&] { synced = true; });
            const bool verdict =
                ended && waitsEnded == poolThreads && !behindRan && refused.wait(hangLimit) && !refusedRan && synced;
            std::_Exit(verdict ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// Whether the thread is asleep (a wait it entered), as the kernel reports it.
bool isAsleep(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

}

// A sync whose block was queued while the pool was busy and then dropped by the shut-down: its caller, who waits
// for the block, runs it itself instead of going on without it.
TEST(GlobalQueueShutDown, ASyncWhoseQueuedBlockIsDroppedRunsItOnTheCaller)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(unsigned(3 * hangLimit));
            constexpr int poolThreads = 16;
            Queue& busy = globalQueue(Priority::Low);
            Group behind;
            behind.enter();
            Semaphore started;
            for (int i = 0; i < poolThreads; ++i)
                busy.async([&] {
                    started.signal();
                    behind.wait(hangLimit);
                });
            for (int i = 0; i < poolThreads; ++i)
                started.wait(hangLimit);
            std::atomic<pid_t> callerThread = 0;
            std::atomic<bool> ranOnCaller = false;
            std::thread caller([&] {
                callerThread = ::gettid();
                busy.sync([&] { ranOnCaller = ::gettid() == callerThread; });
            });
            // Asleep in the sync's wait: its block is queued behind the busy ones.
            while (callerThread == 0 || !isAsleep(callerThread))
                std::this_thread::yield();
            behind.async(busy, [] {});
            behind.leave();
            const bool ended = shutDownGlobalQueues(hangLimit);
            caller.join();
            std::_Exit(ended && ranOnCaller ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}
