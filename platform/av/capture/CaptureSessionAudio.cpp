// The capture session's sound: while it runs with a microphone input, what the microphone hears is handed to the
// audio-data outputs in buffers, timed on the run loop's clock as the frames are.

#include "platform/av/capture/CaptureSession.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/AudioDataOutput.h"
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureDeviceInput.h"
#include "platform/av/capture/CaptureHardware.h"
#include "platform/dispatch/Dispatch.h"

namespace av {

namespace {

// The microphone's sound is handed out in buffers of this many samples.
constexpr int64_t audioBufferFrames = 1024;

}

bool CaptureSession::hasAudioInputLocked() const
{
    return std::any_of(m_inputs.begin(), m_inputs.end(),
                       [](const auto& input) { return input->device()->mediaType() == MediaType::Audio; });
}

void CaptureSession::startAudioLocked()
{
    if (!m_running || m_interrupted || m_audioTimer || !hasAudioInputLocked())
        return;
    m_audioRate = microphoneSampleRate();
    m_nextAudioSample = microphoneSampleAt(dispatch::RunLoop::main().now(), m_audioRate);
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    m_audioTimer = dispatch::Timer::scheduled(double(audioBufferFrames) / m_audioRate, true, [weak](dispatch::Timer&) {
        if (auto self = weak.lock())
            self->audioTick();
    });
}

void CaptureSession::stopAudioLocked()
{
    if (!m_audioTimer)
        return;
    m_audioTimer->invalidate();
    m_audioTimer.reset();
}

void CaptureSession::audioTick()
{
    std::vector<std::pair<std::shared_ptr<AudioDataOutput>, std::shared_ptr<CaptureConnection>>> consumers;
    int64_t first, buffers;
    double rate;
    {
        std::lock_guard lock(m_mutex);
        if (!m_audioTimer)
            return;
        rate = m_audioRate;
        // Every whole buffer heard by now, however late the timer fires: the microphone does not wait for the
        // main thread.
        const int64_t heard = microphoneSampleAt(dispatch::RunLoop::main().now(), rate);
        buffers = (heard - m_nextAudioSample) / audioBufferFrames;
        if (buffers <= 0)
            return;
        first = m_nextAudioSample;
        m_nextAudioSample += buffers * audioBufferFrames;
        for (const auto& connection : m_connections)
            if (connection->isEnabled() && connection->mediaType() == MediaType::Audio)
                if (auto* output = dynamic_cast<AudioDataOutput*>(connection->output()))
                    consumers.emplace_back(std::static_pointer_cast<AudioDataOutput>(output->shared_from_this()),
                                           connection);
    }
    if (consumers.empty())
        return;
    const auto timescale = int32_t(std::lround(rate));
    for (int64_t i = 0; i < buffers; ++i) {
        const int64_t start = first + i * audioBufferFrames;
        auto sample =
            SampleBuffer::makeAudio(CaptureHardware::current().microphoneSound(start, size_t(audioBufferFrames), rate),
                                    MediaTime::make(start, timescale));
        for (const auto& [output, connection] : consumers)
            output->deliverAudio(sample, connection);
    }
}

}
