#pragma once
#include "platform/av/media/asset/OutputSettings.h"
#include "platform/av/media/codec/CodecFramePool.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PictureCoders.h"
#include "platform/av/media/codec/PixelBuffer.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace av {

// Encodes pixel buffers to H.264 (libx264) or Motion-JPEG packets. A frame lasts until the next one; a packet is
// handed on once its frame's duration is known, so that every packet (the last one included) carries it.
// A Motion-JPEG encoder opened for several pictures at once codes frames given by pointer on that many threads
// and returns before they are coded; their packets are handed on, in frame order, by later calls.
class VideoEncoder {
public:
    using PacketSink = std::function<Result<void>(ffmpeg::PacketPtr)>;

    static Result<std::unique_ptr<VideoEncoder>> open(const VideoSettings& settings, int32_t timescale,
                                                      bool globalHeader, int picturesAtOnce = 1);

    const AVCodecContext& context() const { return *m_context; }
    AVRational timeBase() const { return m_context->time_base; }
    int64_t lastPts() const { return m_lastPts; }
    bool hasFrames() const { return m_lastPts != AV_NOPTS_VALUE; }

    // Every picture coder is busy: a frame given by pointer now would be refused.
    bool isFull() const { return m_coders && m_coders->isFull(); }
    // No picture given by pointer is still being coded or handed on.
    bool isIdle() const { return !m_coders || m_coders->isIdle(); }
    // The coders of the pictures given by pointer, or none: they may be waited for after the encoder is gone.
    std::shared_ptr<const PictureCoders> pictureCoders() const { return m_coders; }
    // `pts` in timeBase(); it must come after the previous frame's. The picture is coded before this returns.
    Result<void> encode(const PixelBuffer& buffer, int64_t pts, const PacketSink& sink);
    // As above, but an encoder of several pictures at once holds `buffer` (no copy) and returns while it is coded.
    Result<void> encode(std::shared_ptr<const PixelBuffer> buffer, int64_t pts, const PacketSink& sink);
    // An encoder of several pictures at once runs `handler` on a coder's thread each time a picture given by
    // pointer has been coded; writeCoded() then hands on what is ready.
    void setCodedHandler(std::function<void()> handler);
    // Hands on the packets of the pictures coded so far whose durations are known, in frame order.
    Result<void> writeCoded(const PacketSink& sink);
    // Ends the stream; the last frame lasts until `endPts` when that is later than it, else as long as the one
    // before it.
    Result<void> finish(int64_t endPts, const PacketSink& sink);

private:
    VideoEncoder(ffmpeg::CodecContextPtr context, std::shared_ptr<PictureCoders> coders);
    Result<void> convert(const PixelBuffer& buffer, AVFrame& frame);
    // Checks the frame's time and notes the duration of the frame before it.
    Result<void> takeTime(int64_t pts);
    // Moves the packets the picture coders have made (`all`: every one, once coded) to the waiting ones.
    Result<void> collectCoded(bool all, const PacketSink& sink);
    Result<void> receivePackets(const PacketSink& sink);
    Result<void> handOnTimedPackets(const PacketSink& sink);

    ffmpeg::CodecContextPtr m_context;
    std::shared_ptr<PictureCoders> m_coders;   // Motion-JPEG pictures coded several at once, or none
    bool m_handsOnWhenCoded = false;           // the coded handler, not the next frame, hands packets on
    CodecFramePool m_frames;
    FrameScaler m_scaler;
    std::vector<std::unique_ptr<FrameScaler>> m_bandScalers;   // large pictures convert in bands at once
    int64_t m_lastPts = AV_NOPTS_VALUE;
    int64_t m_lastDuration = 0;
    std::map<int64_t, int64_t> m_durations;    // frame pts -> duration, once the next frame is known
    std::deque<ffmpeg::PacketPtr> m_waiting;   // encoded packets whose duration is not known yet
};

}
