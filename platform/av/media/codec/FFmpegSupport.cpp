/*
 * Sends FFmpeg's log lines to the process log, set up once per process, and converts between
 * FFmpeg's integer timestamps in a rational time base and the platform's media time, with
 * AV_NOPTS_VALUE matching an invalid or non-numeric time.
 */
#include "platform/av/media/codec/FFmpegSupport.h"

#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace av::ffmpeg {

namespace {

void logLine(void* context, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels grow as they get less severe, so only errors and worse pass.
    if (level > AV_LOG_ERROR)
        return;
    // Longer lines are cut at the buffer's size.
    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::string text(line);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The context is null or an object whose first field points at its AVClass, which gives the
    // component's name.
    const AVClass* type = context ? *static_cast<AVClass**>(context) : nullptr;
    const char* component = type && type->item_name ? type->item_name(context) : "ffmpeg";
    zlog::warning("media (", component, "): ", text);
}

}

void initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(logLine);
    });
}

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

Error error(const std::string& what, int code) { return makeError(what + ": " + errorText(code), code); }

MediaTime toMediaTime(int64_t timestamp, AVRational timeBase)
{
    if (timestamp == AV_NOPTS_VALUE || timeBase.den <= 0)
        return MediaTime::invalid();
    // A base of 1/n maps exactly; e.g. 90000 ticks of 1/90000 become 90000/90000 seconds.
    if (timeBase.num == 1)
        return MediaTime::make(timestamp, timeBase.den);
    // Other bases are rescaled to microseconds; e.g. pts 3 in 1001/30000 becomes 100100/1000000.
    return MediaTime::make(av_rescale_q(timestamp, timeBase, AVRational{1, 1000000}), 1000000);
}

MediaTime frameTime(const AVFrame& frame, AVRational timeBase)
{
    // The decoder's best-effort timestamp is used when set, otherwise the frame's pts.
    return toMediaTime(frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts,
                       timeBase);
}

int64_t fromMediaTime(const MediaTime& time, AVRational timeBase)
{
    if (!time.isNumeric() || timeBase.num <= 0)
        return AV_NOPTS_VALUE;
    // PASS_MINMAX leaves INT64_MIN and INT64_MAX unchanged instead of rescaling them.
    return av_rescale_q_rnd(time.value, AVRational{1, time.timescale}, timeBase,
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

}
