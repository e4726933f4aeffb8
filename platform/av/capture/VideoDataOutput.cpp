#include "platform/av/capture/VideoDataOutput.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace {

// How far a delegate discarding late frames may fall behind: the frames of this long, and at least two.
constexpr double lateFrameSeconds = 0.25;
int framesAtDelegateAtMost(MediaTime duration)
{
    const double seconds = duration.isNumeric() ? duration.seconds() : 0;
    return seconds > 0 ? std::max(2, int(std::ceil(lateFrameSeconds / seconds - 1e-9))) : 2;
}

}

// The frames and drop reports on their way to one delegate on its queue, handed on one at a time in the order
// they came, so that a concurrent queue neither reorders them nor runs the delegate twice at once.
struct VideoDataOutput::Delivery {
    struct Waiting {
        std::shared_ptr<SampleBuffer> sample;   // a frame, or a dropped frame's report (no picture)
        std::shared_ptr<CaptureConnection> connection;
    };
    std::weak_ptr<VideoDataOutputDelegate> delegate;
    dispatch::Queue::Dispatcher dispatcher;
    std::mutex mutex;   // guards the three below
    std::deque<Waiting> waiting;
    int framesAtDelegate = 0;   // frames waiting or being handled by the delegate
    bool handingOn = false;     // a block of the delegate's queue is handing them on
};

std::shared_ptr<VideoDataOutput> VideoDataOutput::create()
{
    return std::shared_ptr<VideoDataOutput>(new VideoDataOutput());
}

void VideoDataOutput::setVideoPixelFormat(uint32_t pixelFormat)
{
    const std::vector<uint32_t> available = availableVideoPixelFormatTypes();
    if (std::find(available.begin(), available.end(), pixelFormat) == available.end())
        throw PlatformException(InvalidArgumentException,
                                "Unsupported pixel format " + fourCCString(pixelFormat)
                                    + " - use availableVideoPixelFormatTypes");
    m_pixelFormat = pixelFormat;
}

void VideoDataOutput::setSampleBufferDelegate(std::weak_ptr<VideoDataOutputDelegate> delegate, dispatch::Queue& queue)
{
    auto delivery = std::make_shared<Delivery>();
    delivery->delegate = std::move(delegate);
    delivery->dispatcher = queue.dispatcher();
    std::lock_guard lock(m_mutex);
    m_delivery = std::move(delivery);
}

std::shared_ptr<VideoDataOutputDelegate> VideoDataOutput::sampleBufferDelegate() const
{
    auto way = delivery();
    return way ? way->delegate.lock() : nullptr;
}

std::shared_ptr<VideoDataOutput::Delivery> VideoDataOutput::delivery() const
{
    std::lock_guard lock(m_mutex);
    if (!m_delivery || !m_delivery->dispatcher || m_delivery->delegate.expired())
        return nullptr;
    return m_delivery;
}

bool VideoDataOutput::wantsFrame(MediaTime duration) const
{
    auto way = delivery();
    if (!way)
        return false;
    std::lock_guard lock(way->mutex);
    return !(m_discardsLateFrames && way->framesAtDelegate >= framesAtDelegateAtMost(duration));
}

void VideoDataOutput::deliverFrame(const std::shared_ptr<PixelBuffer>& frame, MediaTime presentationTime,
                                   MediaTime duration, const std::shared_ptr<CaptureConnection>& connection)
{
    auto way = delivery();
    if (!way)
        return;
    auto sample = SampleBuffer::makeVideo(frame, presentationTime, duration);
    {
        std::lock_guard lock(way->mutex);
        if (m_discardsLateFrames && way->framesAtDelegate >= framesAtDelegateAtMost(duration)) {
            sample = SampleBuffer::makeVideo(nullptr, presentationTime, duration);
            sample->setDroppedFrameReason(DroppedFrameReason::FrameWasLate);
        } else {
            ++way->framesAtDelegate;
        }
    }
    send(way, std::move(sample), connection);
}

void VideoDataOutput::dropFrame(MediaTime presentationTime, MediaTime duration, DroppedFrameReason reason,
                                const std::shared_ptr<CaptureConnection>& connection)
{
    auto way = delivery();
    if (!way)
        return;
    auto sample = SampleBuffer::makeVideo(nullptr, presentationTime, duration);
    sample->setDroppedFrameReason(reason);
    send(way, std::move(sample), connection);
}

void VideoDataOutput::send(const std::shared_ptr<Delivery>& delivery, std::shared_ptr<SampleBuffer> sample,
                           std::shared_ptr<CaptureConnection> connection)
{
    {
        std::lock_guard lock(delivery->mutex);
        delivery->waiting.push_back({std::move(sample), std::move(connection)});
        if (std::exchange(delivery->handingOn, true))
            return;
    }
    auto self = std::static_pointer_cast<VideoDataOutput>(shared_from_this());
    delivery->dispatcher([self, delivery] { self->handOn(delivery); });
}

void VideoDataOutput::handOn(const std::shared_ptr<Delivery>& delivery)
{
    for (;;) {
        Delivery::Waiting next;
        {
            std::lock_guard lock(delivery->mutex);
            if (delivery->waiting.empty()) {
                delivery->handingOn = false;
                return;
            }
            next = std::move(delivery->waiting.front());
            delivery->waiting.pop_front();
        }
        const bool frame = next.sample->imageBuffer() != nullptr;
        if (auto target = delivery->delegate.lock()) {
            if (frame)
                target->captureOutputDidOutputSampleBuffer(*this, next.sample, *next.connection);
            else
                target->captureOutputDidDropSampleBuffer(*this, next.sample, *next.connection);
        }
        // The sensor's buffer goes back before the delegate is counted as done with it.
        next = {};
        if (frame) {
            std::lock_guard lock(delivery->mutex);
            --delivery->framesAtDelegate;
        }
    }
}

}
