/*
 * Keeps a weakly held delegate together with the dispatcher of its queue, and forwards each
 * microphone buffer the session delivers by posting a call to that dispatcher. The delegate is
 * looked up again when the call runs, so one that is gone by then is skipped.
 */
#include "platform/av/capture/AudioDataOutput.h"

#include "platform/av/capture/CaptureConnection.h"

namespace av {

std::shared_ptr<AudioDataOutput> AudioDataOutput::create()
{
    return std::shared_ptr<AudioDataOutput>(new AudioDataOutput());
}

void AudioDataOutput::setSampleBufferDelegate(std::weak_ptr<AudioDataOutputDelegate> delegate, dispatch::Queue& queue)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
    m_dispatcher = queue.dispatcher();
}

std::shared_ptr<AudioDataOutputDelegate> AudioDataOutput::sampleBufferDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void AudioDataOutput::deliverAudio(const std::shared_ptr<SampleBuffer>& sample,
                                   const std::shared_ptr<CaptureConnection>& connection)
{
    // Delegate and dispatcher are copied as a pair under the mutex, and the lock is released
    // before anything is posted.
    std::weak_ptr<AudioDataOutputDelegate> delegate;
    dispatch::Queue::Dispatcher dispatcher;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
        dispatcher = m_dispatcher;
    }
    if (!dispatcher || delegate.expired())
        return;
    // The posted task holds the output, sample and connection by shared pointer, so all of them
    // stay alive until it runs.
    auto self = std::static_pointer_cast<AudioDataOutput>(shared_from_this());
    dispatcher([self, delegate, sample, connection] {
        if (auto target = delegate.lock())
            target->captureOutputDidOutputSampleBuffer(*self, sample, *connection);
    });
}

}
