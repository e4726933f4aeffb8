#pragma once
#include "platform/av/media/asset/OutputSettings.h"
#include "platform/av/media/codec/AudioEncoder.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/av/media/codec/VideoEncoder.h"
#include "platform/foundation/Geometry.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace dispatch {
class Queue;
}

struct AVStream;

namespace av {

class AssetWriter;

// One track of a movie being written: video encoded from pixel buffers, or audio from 16-bit interleaved PCM.
// Encoding is synchronous, so an input of a writer that is writing is ready for more data, except a real-time
// Motion-JPEG input: it codes the pictures of appended sample buffers several at once, each on a core of its own,
// holding each picture (no copy) until it is coded, and is not ready while every one of its coders is busy and as
// many pictures wait for them.
class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
public:
    static std::shared_ptr<AssetWriterInput> createVideo(const VideoSettings& settings);
    // Without settings the audio is stored as 16-bit PCM in the format it is appended in (pass-through).
    static std::shared_ptr<AssetWriterInput> createAudio(const std::optional<AudioSettings>& settings);

    MediaType mediaType() const { return m_mediaType; }
    const VideoSettings& videoSettings() const { return m_videoSettings; }
    const std::optional<AudioSettings>& audioSettings() const { return m_audioSettings; }

    // Written as the track's display matrix.
    void setTransform(const AffineTransform& transform) { m_transform = transform; }
    const AffineTransform& transform() const { return m_transform; }
    void setExpectsMediaDataInRealTime(bool realTime) { m_expectsMediaDataInRealTime = realTime; }
    bool expectsMediaDataInRealTime() const { return m_expectsMediaDataInRealTime; }
    // The track's timescale (video; 0 lets the writer choose 90000). Set before writing starts.
    void setMediaTimeScale(int32_t timescale) { m_mediaTimeScale = timescale; }
    int32_t mediaTimeScale() const { return m_mediaTimeScale; }

    // YES while the writer is writing and the input has not been marked finished.
    bool isReadyForMoreMediaData() const;
    // A real-time Motion-JPEG input is still coding (or writing) a picture appended to it.
    bool isCodingPictures() const;
    // Appends a frame or audio at its presentation time. Refused (false) before the session has started, after
    // the input was marked finished, for a frame not later than the one before, while the input is not ready,
    // and once the writer failed. Frames are written in the order they are appended.
    bool appendSampleBuffer(const SampleBuffer& sample);
    bool appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& presentationTime);
    void markAsFinished();

    // Calls `block` on `queue` again and again while the input is ready, until it is marked finished or the
    // writer stops writing; a request made before writing starts begins when it starts. The queue must outlive
    // the input.
    void requestMediaDataWhenReady(dispatch::Queue& queue, std::function<void()> block);

private:
    friend class AssetWriter;
    explicit AssetWriterInput(MediaType mediaType);
    void scheduleRequest();
    using EncodeFrame =
        std::function<Result<void>(VideoEncoder& encoder, int64_t pts, const VideoEncoder::PacketSink& sink)>;
    bool appendVideo(const MediaTime& presentationTime, const EncodeFrame& encode);
    bool isConfigured() const;
    bool hasSamples() const;
    void setVideoEncoder(std::unique_ptr<VideoEncoder> encoder);
    // Asked without the writer's lock.
    std::shared_ptr<const PictureCoders> pictureCoders() const;
    // Lets the encoders go, the video one outside m_videoEncoderPointer: destroying it gives back the pictures that
    // wait for its coders.
    void closeEncoders();

    MediaType m_mediaType;
    VideoSettings m_videoSettings;
    std::optional<AudioSettings> m_audioSettings;
    AffineTransform m_transform;
    bool m_expectsMediaDataInRealTime = false;
    int32_t m_mediaTimeScale = 0;

    // Guarded by the writer's mutex once added.
    std::weak_ptr<AssetWriter> m_writer;
    std::unique_ptr<VideoEncoder> m_videoEncoder;
    // Held while m_videoEncoder is set or let go, and by the questions asked without the writer's lock (from a
    // camera's queue, while a coder's thread may fail the writer and close it), so that none asks an encoder being
    // destroyed.
    mutable std::mutex m_videoEncoderPointer;
    std::unique_ptr<AudioEncoder> m_audioEncoder;
    AVStream* m_stream = nullptr;
    std::atomic<bool> m_finished = false;   // also read without the writer's mutex
    dispatch::Queue* m_requestQueue = nullptr;
    std::function<void()> m_requestBlock;
};

}
