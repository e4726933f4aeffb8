/*
 * Encodes pixel buffers through an FFmpeg encoder context, converting each picture with a
 * FrameScaler, or in parallel bands for large BGRA pictures. takeTime records each frame's
 * duration once the next frame's pts arrives. Packets wait in m_waiting until m_durations holds
 * their pts, so each one is handed to the sink with a duration. With PictureCoders, Motion-JPEG
 * pictures are coded on several threads; their packets are collected into the same waiting queue,
 * so they leave in the same order and way. finish sets the last frame's duration and drains the
 * encoder.
 */
#include "platform/av/media/codec/VideoEncoder.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/Dispatch.h"

#include <thread>
#include <vector>

namespace av {

namespace {

// The Motion-JPEG quantiser scale for a picture quality of 0 to 1, following libjpeg's quality scaling of the
// standard tables (quality 0.6 is 80 % of them); file sizes measured against libjpeg match at FFmpeg's scale =
// that percentage / 16, so quality 0.6 is scale 5.
int jpegQuantiserScale(double quality)
{
    // Example: quality 0.6 gives a percent of 60 and a table scale of 200 - 120 = 80, so 80 / 16
    // gives scale 5. Quality 0.2 gives 5000 / 20 = 250, which rounds to 16. Quality 1 gives 0,
    // which is clamped up to 2.
    double percent = std::clamp(quality * 100, 1.0, 100.0);
    double tableScale = percent < 50 ? 5000 / percent : 200 - 2 * percent;
    // The result is kept between 2 and 31, whatever the quality.
    return std::clamp(int(std::lround(tableScale / 16)), 2, 31);
}

constexpr int64_t defaultLastFrameTicksDivisor = 30;   // a lone frame lasts 1/30 s

}

namespace {

Result<ffmpeg::CodecContextPtr> openContext(const VideoSettings& settings, int32_t timescale, bool globalHeader,
                                            int threads)
{
    bool h264 = settings.codec == VideoCodec::H264;
    // By name: looking H.264 up by codec id can give a hardware wrapper that is not there.
    const AVCodec* codec = h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return makeError(h264 ? "the H.264 encoder (libx264) is missing" : "the Motion-JPEG encoder is missing");
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = settings.width;
    context->height = settings.height;
    context->time_base = AVRational{1, timescale};
    // Without an expected rate, the encoder is given no frame rate.
    if (settings.expectedSourceFrameRate > 0)
        context->framerate = av_d2q(settings.expectedSourceFrameRate, 100000);
    context->pix_fmt = h264 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUVJ420P;
    context->color_range = h264 ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG;
    context->thread_count = threads;
    if (settings.averageBitRate > 0)
        context->bit_rate = settings.averageBitRate;
    // A negative quality leaves Motion-JPEG to the bit rate and the encoder's defaults.
    if (!h264 && settings.quality >= 0) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * jpegQuantiserScale(settings.quality);
    }
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0)
        return ffmpeg::error("cannot open the video encoder", status);
    return context;
}

}

Result<std::unique_ptr<VideoEncoder>> VideoEncoder::open(const VideoSettings& settings, int32_t timescale,
                                                         bool globalHeader, int picturesAtOnce)
{
    // Checks the size before any codec is looked up, so a missing width or height is reported as
    // such.
    ffmpeg::initialize();
    if (settings.width <= 0 || settings.height <= 0)
        return makeError("video settings need a width and a height");
    // A thread count of 0 lets FFmpeg choose; each picture coder below gets 1 instead.
    Result<ffmpeg::CodecContextPtr> context = openContext(settings, timescale, globalHeader, 0);
    if (!context)
        return context.error();
    std::shared_ptr<PictureCoders> coders;
    // Motion-JPEG pictures stand alone, so several can be coded at once, each by a single-threaded coder.
    if (picturesAtOnce > 1 && settings.codec == VideoCodec::JPEG) {
        // Each picture coder opens its own context with the same settings as the main one.
        auto opened = PictureCoders::open(picturesAtOnce, settings.quality, settings.scalingMode,
                                          [&] { return openContext(settings, timescale, globalHeader, 1); });
        if (!opened)
            return opened.error();
        coders = std::move(*opened);
    }
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder(std::move(*context), std::move(coders)));
    encoder->m_scaler.setScalingMode(settings.scalingMode);
    return encoder;
}

VideoEncoder::VideoEncoder(ffmpeg::CodecContextPtr context, std::shared_ptr<PictureCoders> coders)
    : m_context(std::move(context)), m_coders(std::move(coders))
{
}

Result<void> VideoEncoder::convert(const PixelBuffer& buffer, AVFrame& frame)
{
    constexpr int64_t bandedArea = 512 * 1024;
    constexpr int smallestBand = 64;
    // Banding is used only when no resize is needed and the picture has at least 512 × 1024
    // pixels; everything else goes through the single scaler.
    const bool banded = buffer.pixelFormat() == PixelFormat::BGRA32 && buffer.width() == frame.width
        && buffer.height() == frame.height && int64_t(frame.width) * frame.height >= bandedArea;
    if (!banded)
        return m_scaler.scale(buffer, frame);
    const int bands = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, 8u));
    // The extra row keeps count within `bands` after rounding down to even. Example: a height of
    // 2160 with 8 bands gives 270 + 1 = 271, which becomes 270, so there are 8 bands. Even
    // starting rows keep each band's 4:2:0 chroma rows its own.
    const int rows = std::max(smallestBand, (frame.height + bands - 1) / bands + 1) & ~1;
    const int count = (frame.height + rows - 1) / rows;
    // Band scalers are kept between frames and only ever added, one per band.
    while (int(m_bandScalers.size()) < count)
        m_bandScalers.push_back(std::make_unique<FrameScaler>());
    std::vector<Result<void>> results(static_cast<size_t>(count));
    std::vector<char> scaled(static_cast<size_t>(count), 0);   // each written by its band's thread alone
    auto scaleBand = [&](int band) {
        results[size_t(band)] = m_bandScalers[size_t(band)]->scaleRows(buffer, frame, band * rows,
                                                                       std::min(rows, frame.height - band * rows));
        scaled[size_t(band)] = 1;
    };
    dispatch::Group group;
    // Bands after the first are sent to the global queue, while the calling thread scales band 0
    // itself.
    for (int band = 1; band < count; ++band)
        group.async(dispatch::globalQueue(dispatch::Priority::High), [&scaleBand, band] { scaleBand(band); });
    scaleBand(0);
    group.wait();
    // A band the pool dropped as the process ends is scaled here: the frame is whole either way.
    for (int band = 1; band < count; ++band)
        if (!scaled[size_t(band)])
            scaleBand(band);
    // Any band's failure is returned, but only after every band has been run.
    for (const Result<void>& result : results)
        if (!result)
            return result;
    return {};
}

Result<void> VideoEncoder::takeTime(int64_t pts)
{
    // Equal times are refused as well, since each frame needs a positive duration.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        return makeError("video frames must come in increasing time order");
    if (m_lastPts != AV_NOPTS_VALUE) {
        // Example: frames at 0 and then 20 store a duration of 20 for frame 0; the newest frame's
        // duration is stored only later, by the next frame or by finish.
        m_lastDuration = pts - m_lastPts;
        m_durations[m_lastPts] = m_lastDuration;
    }
    m_lastPts = pts;
    return {};
}

Result<void> VideoEncoder::encode(const PixelBuffer& buffer, int64_t pts, const PacketSink& sink)
{
    if (m_coders) {
        if (auto timed = takeTime(pts); !timed)
            return timed;
        m_coders->codeHere(buffer, pts);
        return collectCoded(false, sink);
    }
    // The order is checked before anything else, because takeTime's own check is ignored below; a
    // failed conversion therefore leaves the frame's time untaken.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        return makeError("video frames must come in increasing time order");
    Result<ffmpeg::FramePtr> frame = m_frames.frame(*m_context);
    if (!frame)
        return frame.error();
    if (auto scaled = convert(buffer, **frame); !scaled)
        return scaled;
    (*frame)->pts = pts;
    (void)takeTime(pts);
    int status = avcodec_send_frame(m_context.get(), frame->get());
    if (status < 0)
        return ffmpeg::error("video encoding failed", status);
    // Packets are collected after each frame, since the encoder may hold several frames before it
    // gives any.
    return receivePackets(sink);
}

Result<void> VideoEncoder::encode(std::shared_ptr<const PixelBuffer> buffer, int64_t pts, const PacketSink& sink)
{
    if (!m_coders)
        return encode(*buffer, pts, sink);
    // The order is checked before coding, so a frame the coders refuse leaves no time recorded.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        return makeError("video frames must come in increasing time order");
    if (!m_coders->code(std::move(buffer), pts))
        return makeError("every picture coder is busy");
    (void)takeTime(pts);
    // With a coded handler the coders' threads hand the packets on, so appending a frame writes nothing.
    if (m_handsOnWhenCoded)
        return {};
    return collectCoded(false, sink);
}

void VideoEncoder::setCodedHandler(std::function<void()> handler)
{
    if (!m_coders)
        return;
    // An empty handler turns this off, so later frames hand packets on themselves again.
    m_handsOnWhenCoded = bool(handler);
    m_coders->setCodedHandler(std::move(handler));
}

Result<void> VideoEncoder::writeCoded(const PacketSink& sink)
{
    // Without picture coders there is nothing coded elsewhere to collect.
    if (!m_coders)
        return {};
    return collectCoded(false, sink);
}

Result<void> VideoEncoder::collectCoded(bool all, const PacketSink& sink)
{
    Result<std::vector<ffmpeg::PacketPtr>> coded = m_coders->take(all);
    if (!coded)
        return coded.error();
    for (ffmpeg::PacketPtr& packet : *coded)
        m_waiting.push_back(std::move(packet));
    return handOnTimedPackets(sink);
}

Result<void> VideoEncoder::finish(int64_t endPts, const PacketSink& sink)
{
    if (m_coders) {
        // Every outstanding picture is collected first, so the durations set below find their
        // packets.
        if (auto coded = collectCoded(true, sink); !coded)
            return coded;
    }
    if (m_lastPts != AV_NOPTS_VALUE) {
        int64_t duration;
        // Example: a time base of 1/600 with only one frame gives 600 / 30 = 20 ticks; a timescale
        // under 30 gives 1 tick.
        if (endPts != AV_NOPTS_VALUE && endPts > m_lastPts)
            duration = endPts - m_lastPts;
        else if (m_lastDuration > 0)
            duration = m_lastDuration;
        else
            duration = std::max<int64_t>(
                1, m_context->time_base.den / m_context->time_base.num / defaultLastFrameTicksDivisor);
        m_durations[m_lastPts] = duration;
    }
    // A null frame drains the encoder; AVERROR_EOF means it was already drained.
    int status = avcodec_send_frame(m_context.get(), nullptr);
    if (status < 0 && status != AVERROR_EOF)
        return ffmpeg::error("video encoding failed", status);
    return receivePackets(sink);
}

Result<void> VideoEncoder::receivePackets(const PacketSink& sink)
{
    while (true) {
        ffmpeg::PacketPtr packet = ffmpeg::makePacket();
        int status = avcodec_receive_packet(m_context.get(), packet.get());
        // EAGAIN and EOF both mean that no more packets are ready for now.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            break;
        if (status < 0)
            return ffmpeg::error("video encoding failed", status);
        m_waiting.push_back(std::move(packet));
    }
    return handOnTimedPackets(sink);
}

Result<void> VideoEncoder::handOnTimedPackets(const PacketSink& sink)
{
    while (!m_waiting.empty()) {
        // Only the front packet is checked, so packets keep their order; an untimed packet holds
        // back all the packets behind it.
        auto found = m_durations.find(m_waiting.front()->pts);
        if (found == m_durations.end())
            break;
        ffmpeg::PacketPtr packet = std::move(m_waiting.front());
        m_waiting.pop_front();
        packet->duration = found->second;
        // Each duration is used once and then erased, so the map holds only frames still waiting.
        m_durations.erase(found);
        if (auto written = sink(std::move(packet)); !written)
            return written;
    }
    return {};
}

}
