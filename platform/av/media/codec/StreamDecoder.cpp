/*
 * Wraps one FFmpeg decoder for a single stream, using FFmpeg's send/receive model: send feeds
 * packets, with nullptr marking the end, and receive maps FFmpeg's status codes to Frame,
 * NeedsInput or Ended. Once the end has been sent, further sends are ignored until flush resets
 * the decoder.
 */
#include "platform/av/media/codec/StreamDecoder.h"

namespace av {

Result<std::unique_ptr<StreamDecoder>> StreamDecoder::open(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    // A stream whose codec has no decoder fails here, naming the codec.
    if (!codec)
        return makeError(std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id));
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    int status = avcodec_parameters_to_context(context.get(), stream.codecpar);
    if (status < 0)
        return ffmpeg::error("cannot set up the decoder", status);
    // Frames' timestamps then come in the stream's own time base.
    context->pkt_timebase = stream.time_base;
    // A thread count of 0 lets FFmpeg choose how many threads to use.
    context->thread_count = 0;
    status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0)
        return ffmpeg::error("cannot open the decoder", status);
    return std::unique_ptr<StreamDecoder>(new StreamDecoder(std::move(context)));
}

StreamDecoder::StreamDecoder(ffmpeg::CodecContextPtr context) : m_context(std::move(context)) {}

Result<void> StreamDecoder::send(const AVPacket* packet)
{
    // After the end has been sent, packets are ignored rather than passed to a drained decoder.
    if (m_ended)
        return {};
    int status = avcodec_send_packet(m_context.get(), packet);
    if (!packet)
        m_ended = true;
    // AVERROR_EOF is not an error here, since a decoder already drained reports it.
    if (status < 0 && status != AVERROR_EOF)
        return ffmpeg::error("the movie's data cannot be decoded", status);
    return {};
}

Result<StreamDecoder::Outcome> StreamDecoder::receive(AVFrame& frame)
{
    int status = avcodec_receive_frame(m_context.get(), &frame);
    // EAGAIN means the decoder needs more packets before it can give a frame.
    if (status == AVERROR(EAGAIN))
        return Outcome::NeedsInput;
    if (status == AVERROR_EOF)
        return Outcome::Ended;
    if (status < 0)
        return ffmpeg::error("the movie's data cannot be decoded", status);
    return Outcome::Frame;
}

void StreamDecoder::flush()
{
    avcodec_flush_buffers(m_context.get());
    // Clearing the end flag lets send pass packets again after a seek that follows the end.
    m_ended = false;
}

}
