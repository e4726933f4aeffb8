#include <gtest/gtest.h>

#include "platform/av/capture/PhotoPipeline.h"
#include "tests/support/HangLimit.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace photopipelinetests {

namespace {

// The first photo's processing is held until the others are processed, so they finish out of order.
TEST(PhotoPipeline, ProcessingOverlapsButPhotosComeBackInOrderWithABoundInFlight)
{
    constexpr int photos = 12;
    constexpr int maxInFlight = 3;
    auto queue = dispatch::SerialQueue::create("test.photo-output");
    auto pipeline = av::PhotoPipeline::create(queue, maxInFlight);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;   // touched on the delivery queue only
    int processedCount = 0;
    bool released = false;
    std::atomic<int> inFlight{0}, mostInFlight{0};
    dispatch::Group done;

    for (int i = 0; i < photos; ++i) {
        done.enter();
        pipeline->submit([] { return 0.0; },
                         [&, i] {
                             const int now = ++inFlight;
                             for (int seen = mostInFlight;
                                  now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {}
                             events.push_back("captured " + std::to_string(i));
                         },
                         [&, i] {
                             std::unique_lock lock(mutex);
                             if (i == 0)
                                 changed.wait_for(lock, hangLimitDuration, [&] { return released; });
                             ++processedCount;
                             if (processedCount == maxInFlight - 1)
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
    EXPECT_LE(mostInFlight.load(), maxInFlight);
}

}

}
