#pragma once
#include "platform/av/media/codec/AudioBuffer.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/MediaTime.h"

#include <memory>

namespace av {

// Why a camera's output dropped a frame: the frame came while its delegate was still busy with frames before it
// (late), every buffer of the sensor was held downstream (out of buffers), or the sensor itself could not read it
// out in time (a discontinuity in the stream).
enum class DroppedFrameReason { None, FrameWasLate, OutOfBuffers, Discontinuity };

// One timed piece of media: a video frame (a pixel buffer) or a run of audio frames, with its presentation time,
// decode time and duration (invalid where unknown).
class SampleBuffer {
public:
    static std::shared_ptr<SampleBuffer> makeVideo(std::shared_ptr<PixelBuffer> image, MediaTime presentationTime,
                                                   MediaTime duration = MediaTime::invalid())
    {
        auto sample = std::make_shared<SampleBuffer>();
        sample->m_image = std::move(image);
        sample->m_presentationTime = presentationTime;
        sample->m_duration = duration;
        return sample;
    }
    static std::shared_ptr<SampleBuffer> makeAudio(std::shared_ptr<AudioBuffer> audio, MediaTime presentationTime)
    {
        auto sample = std::make_shared<SampleBuffer>();
        sample->m_duration = audio && audio->sampleRate > 0
            ? MediaTime::make(int64_t(audio->frameCount()), int32_t(audio->sampleRate))
            : MediaTime::invalid();
        sample->m_audio = std::move(audio);
        sample->m_presentationTime = presentationTime;
        return sample;
    }

    MediaType mediaType() const { return m_image ? MediaType::Video : MediaType::Audio; }
    const std::shared_ptr<PixelBuffer>& imageBuffer() const { return m_image; }
    const std::shared_ptr<AudioBuffer>& audioBuffer() const { return m_audio; }

    MediaTime presentationTime() const { return m_presentationTime; }
    MediaTime outputPresentationTime() const { return m_presentationTime; }
    MediaTime decodeTime() const { return m_decodeTime; }
    MediaTime duration() const { return m_duration; }
    void setDecodeTime(MediaTime time) { m_decodeTime = time; }
    // A dropped frame's sample (times, no picture) says why it was dropped.
    DroppedFrameReason droppedFrameReason() const { return m_droppedFrameReason; }
    void setDroppedFrameReason(DroppedFrameReason reason) { m_droppedFrameReason = reason; }

    // Frames of audio, or 1 for a video frame.
    size_t numSamples() const { return m_audio ? m_audio->frameCount() : (m_image ? 1 : 0); }

private:
    std::shared_ptr<PixelBuffer> m_image;
    std::shared_ptr<AudioBuffer> m_audio;
    MediaTime m_presentationTime = MediaTime::invalid();
    MediaTime m_decodeTime = MediaTime::invalid();
    MediaTime m_duration = MediaTime::invalid();
    DroppedFrameReason m_droppedFrameReason = DroppedFrameReason::None;
};

}
