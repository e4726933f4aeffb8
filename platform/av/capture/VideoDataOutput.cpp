#include "platform/av/capture/VideoDataOutput.h"

#include <algorithm>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/foundation/PlatformException.h"

namespace av {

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
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
    m_dispatcher = queue.dispatcher();
}

std::shared_ptr<VideoDataOutputDelegate> VideoDataOutput::sampleBufferDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

std::pair<std::weak_ptr<VideoDataOutputDelegate>, dispatch::Queue::Dispatcher> VideoDataOutput::target() const
{
    std::lock_guard lock(m_mutex);
    if (!m_dispatcher || m_delegate.expired())
        return {};
    return {m_delegate, m_dispatcher};
}

void VideoDataOutput::reportDrop(const dispatch::Queue::Dispatcher& dispatcher,
                                 const std::weak_ptr<VideoDataOutputDelegate>& delegate,
                                 const std::shared_ptr<SampleBuffer>& sample,
                                 const std::shared_ptr<CaptureConnection>& connection)
{
    auto self = std::static_pointer_cast<VideoDataOutput>(shared_from_this());
    dispatcher([self, delegate, sample, connection] {
        if (auto target = delegate.lock())
            target->captureOutputDidDropSampleBuffer(*self, sample, *connection);
    });
}

bool VideoDataOutput::wantsFrame() const
{
    auto [delegate, dispatcher] = target();
    return dispatcher && !(m_discardsLateFrames && m_framesAtDelegate->load() > 0);
}

void VideoDataOutput::deliverFrame(const std::shared_ptr<PixelBuffer>& frame, MediaTime presentationTime,
                                   MediaTime duration, const std::shared_ptr<CaptureConnection>& connection)
{
    auto [delegate, dispatcher] = target();
    if (!dispatcher)
        return;
    auto sample = SampleBuffer::makeVideo(frame, presentationTime, duration);
    auto atDelegate = m_framesAtDelegate;
    if (m_discardsLateFrames && atDelegate->load() > 0) {
        reportDrop(dispatcher, delegate, sample, connection);
        return;
    }
    ++*atDelegate;
    auto self = std::static_pointer_cast<VideoDataOutput>(shared_from_this());
    dispatcher([self, delegate = delegate, sample, connection, atDelegate] {
        if (auto target = delegate.lock())
            target->captureOutputDidOutputSampleBuffer(*self, sample, *connection);
        --*atDelegate;
    });
}

void VideoDataOutput::dropFrame(MediaTime presentationTime, MediaTime duration,
                                const std::shared_ptr<CaptureConnection>& connection)
{
    auto [delegate, dispatcher] = target();
    if (dispatcher)
        reportDrop(dispatcher, delegate, SampleBuffer::makeVideo(nullptr, presentationTime, duration), connection);
}

}
