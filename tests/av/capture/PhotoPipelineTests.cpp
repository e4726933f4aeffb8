#include <gtest/gtest.h>

#include "platform/av/capture/PhotoPipeline.h"
#include "tests/support/HangLimit.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace photopipelinetests {

namespace {

// The first photo's processing is held until the others in flight are processed, so they finish out of order;
// a photo taking several places leaves room for fewer of its kind at once (a large picture's memory).
TEST(PhotoPipeline, ProcessingOverlapsButPhotosComeBackInOrderWithABoundInFlight)
{
    struct Case {
        int maxInFlight, places, bound;
    };
    for (const Case& c : {Case{3, 1, 3}, Case{4, 2, 2}, Case{5, 3, 1}, Case{3, 7, 1}}) {
        SCOPED_TRACE(std::to_string(c.places) + " places of " + std::to_string(c.maxInFlight));
        constexpr int photos = 12;
        auto queue = dispatch::SerialQueue::create("test.photo-output");
        auto pipeline = av::PhotoPipeline::create(queue, c.maxInFlight);

        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> events;   // touched on the delivery queue only
        int processedCount = 0;
        bool released = c.bound == 1;   // alone in flight, the first photo waits for no other
        std::atomic<int> inFlight{0}, mostInFlight{0};
        dispatch::Group done;

        for (int i = 0; i < photos; ++i) {
            done.enter();
            pipeline->submit(
                c.places, [] { return 0.0; },
                [&, i] {
                    const int now = ++inFlight;
                    for (int seen = mostInFlight; now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {}
                    events.push_back("captured " + std::to_string(i));
                },
                [&, i] {
                    std::unique_lock lock(mutex);
                    if (i == 0)
                        changed.wait_for(lock, hangLimitDuration, [&] { return released; });
                    ++processedCount;
                    if (processedCount == c.bound - 1)
                        released = true;   // the other photos in flight are done
                    changed.notify_all();
                },
                [&, i] {
                    --inFlight;
                    events.push_back("delivered " + std::to_string(i));
                    done.leave();
                });
        }
        ASSERT_TRUE(done.wait(hangLimit));

        std::vector<std::string> delivered;
        for (const std::string& event : events)
            if (event.starts_with("delivered"))
                delivered.push_back(event);
        ASSERT_EQ(delivered.size(), size_t(photos));
        for (int i = 0; i < photos; ++i) {
            EXPECT_EQ(delivered[size_t(i)], "delivered " + std::to_string(i));
            const auto capturedAt = std::find(events.begin(), events.end(), "captured " + std::to_string(i));
            const auto deliveredAt = std::find(events.begin(), events.end(), "delivered " + std::to_string(i));
            EXPECT_LT(capturedAt, deliveredAt) << i;
        }
        EXPECT_TRUE(released);   // the later photos were processed while the first one was
        // How many are between capture and hand-back at once depends on how fast the delivery queue runs; only the
        // bound is certain.
        EXPECT_LE(mostInFlight.load(), c.bound);
    }
}

}

// Photos shot as the process ends, after the global pool has shut down: each is processed all the same (on the
// delivery queue) and handed back in order, and none holds its place for ever, which the next photo waits for.
// The pool shuts down once per process, so this runs in a process of its own, which a stuck wait ends by its alarm.
TEST(PhotoPipelineShutDown, PhotosShotAfterThePoolShutDownAreProcessedAndHandedBackInOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(unsigned(hangLimit));
            dispatch::shutDownGlobalQueues();
            auto queue = dispatch::SerialQueue::create("test.photo-output");
            auto pipeline = av::PhotoPipeline::create(queue, 1);
            constexpr int photos = 3;
            std::vector<int> delivered;   // the delivery queue's
            int processed = 0;            // the delivery queue's, where dropped photos are processed
            dispatch::Group done;
            for (int i = 0; i < photos; ++i) {
                done.enter();
                pipeline->submit(
                    1, [] { return 0.0; }, [] {}, [&] { ++processed; },
                    [&, i] {
                        delivered.push_back(i);
                        done.leave();
                    });
            }
            const bool verdict =
                done.wait(hangLimit) && processed == photos && (delivered == std::vector<int>{0, 1, 2});
            std::_Exit(verdict ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}
