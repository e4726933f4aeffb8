#include "platform/av/capture/FrameClock.h"

#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace av {

// What the beating thread shares with its clock; it keeps this alive until it ends.
struct FrameClock::Beat {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;   // guarded by mutex
};

std::unique_ptr<FrameClock> FrameClock::start(double interval, std::function<void()> block)
{
    std::unique_ptr<FrameClock> clock(new FrameClock());
    if (dispatch::RunLoop::main().usesManualClock()) {
        clock->m_timer =
            dispatch::Timer::scheduled(interval, true, [block = std::move(block)](dispatch::Timer&) { block(); });
        return clock;
    }
    clock->m_beat = std::make_shared<Beat>();
    // Detached: a clock stopped from its own block, or under a lock its block takes, cannot wait for it.
    std::thread thread([beat = clock->m_beat, interval, block = std::move(block)] {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        const auto first = Clock::now();
        for (int64_t beats = 1;; ++beats) {
            {
                std::unique_lock lock(beat->mutex);
                if (beat->stopped.wait_until(lock, first + period * beats, [&] { return beat->stopping; }))
                    return;
            }
            block();
            // Beats missed while the block ran (or the thread waited for a core) are skipped, not caught up.
            beats = std::max(beats, int64_t((Clock::now() - first) / period));
        }
    });
    pthread_setname_np(thread.native_handle(), "zentrix.frames");
    thread.detach();
    return clock;
}

FrameClock::~FrameClock() { invalidate(); }

void FrameClock::invalidate()
{
    if (m_timer)
        m_timer->invalidate();
    if (m_beat) {
        std::lock_guard lock(m_beat->mutex);
        m_beat->stopping = true;
        m_beat->stopped.notify_all();
    }
}

}
