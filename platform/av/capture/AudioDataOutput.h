#pragma once
#include <memory>
#include <mutex>
#include <utility>

#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/dispatch/Dispatch.h"

namespace av {

class AudioDataOutput;
class CaptureConnection;

class AudioDataOutputDelegate {
public:
    virtual ~AudioDataOutputDelegate() = default;
    virtual void captureOutputDidOutputSampleBuffer(AudioDataOutput&, const std::shared_ptr<SampleBuffer>&,
                                                    CaptureConnection&)
    {
    }
};

// Hands the microphone's sound to its delegate, on the delegate's queue, as it is heard: buffers of 16-bit
// mono audio at the audio hardware's rate, timed on the same clock as the camera's frames. Nothing is
// dropped: buffers wait on the queue while the delegate is busy.
class AudioDataOutput : public CaptureOutput {
public:
    static std::shared_ptr<AudioDataOutput> create();

    // The delegate is not retained; the queue is kept through its dispatcher.
    void setSampleBufferDelegate(std::weak_ptr<AudioDataOutputDelegate> delegate, dispatch::Queue& queue);
    std::shared_ptr<AudioDataOutputDelegate> sampleBufferDelegate() const;

    VideoOrientation defaultVideoOrientation() const override { return VideoOrientation::Portrait; }
    bool acceptsMediaType(MediaType mediaType) const override { return mediaType == MediaType::Audio; }

    // From the session: one buffer of the microphone's sound.
    void deliverAudio(const std::shared_ptr<SampleBuffer>& sample,
                      const std::shared_ptr<CaptureConnection>& connection);

private:
    AudioDataOutput() = default;

    mutable std::mutex m_mutex;   // guards the delegate and its dispatcher
    std::weak_ptr<AudioDataOutputDelegate> m_delegate;
    dispatch::Queue::Dispatcher m_dispatcher;
};

}
