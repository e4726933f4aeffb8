#pragma once
#include "platform/av/media/FFmpegSupport.h"
#include "platform/av/media/FrameScaler.h"
#include "platform/av/media/OutputSettings.h"
#include "platform/av/media/PixelBuffer.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct AVBufferPool;

namespace av {

// Encodes pixel buffers to H.264 (libx264) or Motion-JPEG packets. A frame lasts until the next one; a packet is
// handed on once its frame's duration is known, so that every packet (the last one included) carries it.
class VideoEncoder {
public:
    using PacketSink = std::function<Result<void>(ffmpeg::PacketPtr)>;

    static Result<std::unique_ptr<VideoEncoder>> open(const VideoSettings& settings, int32_t timescale,
                                                      bool globalHeader);

    const AVCodecContext& context() const { return *m_context; }
    AVRational timeBase() const { return m_context->time_base; }
    int64_t lastPts() const { return m_lastPts; }
    bool hasFrames() const { return m_lastPts != AV_NOPTS_VALUE; }

    // `pts` in timeBase(); it must come after the previous frame's.
    Result<void> encode(const PixelBuffer& buffer, int64_t pts, const PacketSink& sink);
    // Ends the stream; the last frame lasts until `endPts` when that is later than it, else as long as the one
    // before it.
    Result<void> finish(int64_t endPts, const PacketSink& sink);

private:
    explicit VideoEncoder(ffmpeg::CodecContextPtr context);
    // A frame of the encoder's size and format whose planes come from pools: the encoder's threads keep a frame
    // while they code it, and its memory goes back for a later one.
    Result<ffmpeg::FramePtr> pooledFrame();
    Result<void> convert(const PixelBuffer& buffer, AVFrame& frame);
    Result<void> receivePackets(const PacketSink& sink);
    Result<void> handOnTimedPackets(const PacketSink& sink);

    struct PoolDeleter {
        void operator()(AVBufferPool* pool) const;
    };
    ffmpeg::CodecContextPtr m_context;
    std::unique_ptr<AVBufferPool, PoolDeleter> m_planePools[4];
    FrameScaler m_scaler;
    std::vector<std::unique_ptr<FrameScaler>> m_bandScalers;   // large pictures convert in bands at once
    int64_t m_lastPts = AV_NOPTS_VALUE;
    int64_t m_lastDuration = 0;
    std::map<int64_t, int64_t> m_durations;    // frame pts -> duration, once the next frame is known
    std::deque<ffmpeg::PacketPtr> m_waiting;   // encoded packets whose duration is not known yet
};

}
