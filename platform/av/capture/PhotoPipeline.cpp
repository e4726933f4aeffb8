#include "platform/av/capture/PhotoPipeline.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace av {

std::shared_ptr<PhotoPipeline> PhotoPipeline::create(std::shared_ptr<dispatch::SerialQueue> deliveryQueue,
                                                     int maxInFlight)
{
    return std::shared_ptr<PhotoPipeline>(new PhotoPipeline(std::move(deliveryQueue), std::max(1, maxInFlight)));
}

PhotoPipeline::PhotoPipeline(std::shared_ptr<dispatch::SerialQueue> deliveryQueue, int maxInFlight)
    : m_delivery(std::move(deliveryQueue)),
      m_admission(dispatch::SerialQueue::create("photo-pipeline.admission")),
      m_maxInFlight(maxInFlight),
      m_places(maxInFlight)
{
}

int PhotoPipeline::defaultMaxInFlight() { return int(std::max(1u, std::thread::hardware_concurrency())); }

namespace {

// The shutter waits for the sensor's frame; frames come in order, so the waits of successive photos do too.
void waitForFrame(double frameTime)
{
    dispatch::RunLoop& loop = dispatch::RunLoop::main();
    if (loop.usesManualClock())
        return;
    const double ahead = frameTime - loop.now();
    if (ahead > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(ahead, 1.0)));
}

}

void PhotoPipeline::submit(int places, std::function<double()> takeFrame, std::function<void()> captured,
                           std::function<void()> process, std::function<void()> deliver)
{
    uint64_t sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        sequence = m_nextSubmitted++;
    }
    places = std::clamp(places, 1, m_maxInFlight);
    m_admission->async([self = shared_from_this(), sequence, places, takeFrame = std::move(takeFrame),
                        captured = std::move(captured), process = std::move(process),
                        deliver = std::move(deliver)]() mutable {
        // One admission at a time takes its places, so two photos never each hold part of what both wait for.
        for (int taken = 0; taken < places; ++taken)
            self->m_places.wait();
        waitForFrame(takeFrame());
        self->m_delivery->async([self, captured = std::move(captured)] {
            captured();
            {
                std::lock_guard lock(self->m_mutex);
                ++self->m_capturedCount;
            }
            self->deliverReady();
        });
        auto work = std::make_shared<std::function<void()>>(
            [self, sequence, places, process = std::move(process), deliver = std::move(deliver)]() mutable {
                process();
                self->processed(sequence, {std::move(deliver), places});
            });
        // Dropped by a pool that has shut down, the photo is processed on the delivery queue instead: it is
        // neither lost nor left holding its place, which the next photo waits for.
        dispatch::globalQueue(dispatch::Priority::High)
            .async(dispatch::whenDropped([work] { (*work)(); },
                                         [self, work] { self->m_delivery->async([work] { (*work)(); }); }));
    });
}

void PhotoPipeline::processed(uint64_t sequence, Ready ready)
{
    {
        std::lock_guard lock(m_mutex);
        m_ready.emplace(sequence, std::move(ready));
    }
    m_delivery->async([self = shared_from_this()] { self->deliverReady(); });
}

void PhotoPipeline::deliverReady()
{
    for (;;) {
        Ready ready;
        {
            std::lock_guard lock(m_mutex);
            const auto next = m_ready.find(m_nextDelivered);
            // A photo processed before its capture was reported waits for it: the platform's order holds.
            if (next == m_ready.end() || next->first >= m_capturedCount)
                return;
            ready = std::move(next->second);
            m_ready.erase(next);
            ++m_nextDelivered;
        }
        ready.deliver();
        for (int place = 0; place < ready.places; ++place)
            m_places.signal();
    }
}

}
