#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
}

// Small helpers over FFmpeg shared by the media objects: owning pointers, error texts and time conversion.
namespace av::ffmpeg {

// Routes FFmpeg's own log lines (errors only) to the process log; safe to call from any thread, any number of times.
void initialize();

std::string errorText(int code);
Error error(const std::string& what, int code);

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

inline FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

// A timestamp in `timeBase` as a media time of the same scale (rounded to microseconds when the base is not 1/n).
MediaTime toMediaTime(int64_t timestamp, AVRational timeBase);
// When a decoded frame is shown, by the decoder's best guess.
MediaTime frameTime(const AVFrame& frame, AVRational timeBase);
// A media time in `timeBase` units, rounded half away from zero; AV_NOPTS_VALUE when not numeric.
int64_t fromMediaTime(const MediaTime& time, AVRational timeBase);

}
