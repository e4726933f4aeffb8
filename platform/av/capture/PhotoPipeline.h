#pragma once
#include "platform/dispatch/Dispatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace av {

// The camera's photo pipeline: successive photos are captured one after another, their processing (rendering,
// encoding, metadata) overlaps on a pool of workers, and each is handed back in the order it was asked for.
// The pipeline has `maxInFlight` places and a photo takes one or more of them from its capture to its hand-back
// (a large photo more, so that fewer of its size are in flight at once), so memory stays bounded: a further
// capture waits for its places, as a camera's shutter waits for its buffers.
class PhotoPipeline : public std::enable_shared_from_this<PhotoPipeline> {
public:
    static std::shared_ptr<PhotoPipeline> create(std::shared_ptr<dispatch::SerialQueue> deliveryQueue, int maxInFlight);

    // Once the photo has a place, `takeFrame` picks the sensor frame it is taken from and gives that frame's time
    // on the main run loop's clock: the sensor fills a buffer only once it has one, so a photo that waited for a
    // place is a later moment than its request. `captured` runs on the delivery queue once the sensor has made
    // that frame (on the real clock; a manual clock does not hold it back), `process` then on a worker, and
    // `deliver` on the delivery queue after every earlier photo's. Any thread; photos keep the order of the calls.
    // The photo takes `places` of the pipeline's places (all of them at most).
    void submit(int places, std::function<double()> takeFrame, std::function<void()> captured,
                std::function<void()> process, std::function<void()> deliver);

    // The photos in flight for a pool as large as the machine's cores, none when there is one core.
    static int defaultMaxInFlight();

private:
    PhotoPipeline(std::shared_ptr<dispatch::SerialQueue> deliveryQueue, int maxInFlight);
    struct Ready {
        std::function<void()> deliver;
        int places = 1;
    };
    void processed(uint64_t sequence, Ready ready);
    void deliverReady();

    std::shared_ptr<dispatch::SerialQueue> m_delivery;
    std::shared_ptr<dispatch::SerialQueue> m_admission;   // waits for places, in submission order
    const int m_maxInFlight;
    dispatch::Semaphore m_places;
    std::mutex m_mutex;   // guards the members below
    uint64_t m_nextSubmitted = 0;
    uint64_t m_nextDelivered = 0;
    uint64_t m_capturedCount = 0;        // photos whose capture has been reported, in order
    std::map<uint64_t, Ready> m_ready;   // processed photos waiting for an earlier one
};

}
