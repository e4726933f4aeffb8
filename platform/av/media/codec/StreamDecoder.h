#pragma once
#include "platform/av/media/codec/FFmpegSupport.h"

#include <memory>

namespace av {

// A decoder for one track of an open movie (FFmpeg's decoders, threaded).
class StreamDecoder {
public:
    enum class Outcome { Frame, NeedsInput, Ended };

    static Result<std::unique_ptr<StreamDecoder>> open(const AVStream& stream);

    AVCodecContext& context() { return *m_context; }
    // nullptr marks the end of the track, after which the decoder gives what it still holds, then Ended.
    Result<void> send(const AVPacket* packet);
    Result<Outcome> receive(AVFrame& frame);
    // Forgets everything sent so far (after a seek).
    void flush();

private:
    explicit StreamDecoder(ffmpeg::CodecContextPtr context);
    ffmpeg::CodecContextPtr m_context;
    bool m_ended = false;
};

}
