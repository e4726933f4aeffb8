/*
 * Hands the microphone's sound to the session's audio-data outputs on a repeating main-run-loop
 * timer whose period is one buffer's length. startLocked records the rate and the sample heard at
 * this moment, and stopLocked cancels the timer. On each tick, under the session mutex, the code
 * works out how many whole buffers have been heard since m_nextSample, moves m_nextSample past
 * them and collects the enabled audio connections that have audio-data outputs. It then fills each
 * buffer and delivers it to every collected output after the lock is released.
 */
#include "platform/av/capture/CaptureSessionAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/AudioDataOutput.h"
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/dispatch/Dispatch.h"

namespace av {

namespace {

// The microphone's sound is handed out in buffers of this many samples.
constexpr int64_t audioBufferFrames = 1024;

}

// The timer's closure holds this, so it is cancelled here.
CaptureSessionAudio::~CaptureSessionAudio()
{
    if (m_timer)
        m_timer->invalidate();
}

void CaptureSessionAudio::startLocked(std::weak_ptr<const void> owner)
{
    if (m_timer)
        return;
    m_rate = microphoneSampleRate();
    // Delivery begins at the sample heard now, so nothing heard before the start is handed out.
    m_nextSample = microphoneSampleAt(dispatch::RunLoop::main().now(), m_rate);
    m_timer = dispatch::Timer::scheduled(double(audioBufferFrames) / m_rate, true, [this, owner](dispatch::Timer&) {
        // The session holds this: while it lives, so does this.
        if (auto alive = owner.lock())
            tick();
    });
}

void CaptureSessionAudio::stopLocked()
{
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
}

void CaptureSessionAudio::tick()
{
    std::vector<std::pair<std::shared_ptr<AudioDataOutput>, std::shared_ptr<CaptureConnection>>> consumers;
    int64_t first, buffers;
    double rate;
    {
        std::lock_guard lock(m_mutex);
        // A firing that was already queued when stopLocked reset the timer returns here.
        if (!m_timer)
            return;
        rate = m_rate;
        // Every whole buffer heard by now, however late the timer fires: the microphone does not wait for the
        // main thread.
        const int64_t heard = microphoneSampleAt(dispatch::RunLoop::main().now(), rate);
        // At 48000 Hz with 2500 samples heard since m_nextSample, this gives 2 buffers; the 452
        // left over wait for a later tick.
        buffers = (heard - m_nextSample) / audioBufferFrames;
        if (buffers <= 0)
            return;
        first = m_nextSample;
        // The samples are used up even when there are no consumers, so sound heard with no output
        // is lost, not queued.
        m_nextSample += buffers * audioBufferFrames;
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
        // Buffer i starts i * 1024 samples after first; its time is that sample count over the
        // rounded rate, for example 2048/48000.
        const int64_t start = first + i * audioBufferFrames;
        auto sample =
            SampleBuffer::makeAudio(CaptureHardware::current().microphoneSound(start, size_t(audioBufferFrames), rate),
                                    MediaTime::make(start, timescale));
        for (const auto& [output, connection] : consumers)
            output->deliverAudio(sample, connection);
    }
}

}
