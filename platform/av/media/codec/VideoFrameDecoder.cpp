/*
 * Gives the decoded video frame shown at a given time in one track of a movie file. Two decoded
 * frames are cached: m_current and the frame after it, m_lookahead. decodeNext reads the demuxer's
 * packets into the StreamDecoder until a frame comes out, draining the decoder at the end of the
 * file. frameAt steps these two frames forward, and it seeks only when the asked time lies behind
 * the current frame or past a later key frame.
 */
#include "platform/av/media/codec/VideoFrameDecoder.h"

#include "platform/av/media/asset/MovieFile.h"

namespace av {

Result<std::unique_ptr<VideoFrameDecoder>> VideoFrameDecoder::open(const std::filesystem::path& path, int streamIndex)
{
    auto file = MovieFile::open(path);
    if (!file)
        return file.error();
    AVStream* stream = (*file)->stream(streamIndex);
    // A missing track and a track that is not video give the same error.
    if (!stream || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return makeError("the movie has no such video track");
    auto decoder = StreamDecoder::open(*stream);
    if (!decoder)
        return decoder.error();
    return std::unique_ptr<VideoFrameDecoder>(new VideoFrameDecoder(std::move(*file), stream, std::move(*decoder)));
}

VideoFrameDecoder::VideoFrameDecoder(std::unique_ptr<MovieFile> file, AVStream* stream,
                                     std::unique_ptr<StreamDecoder> decoder)
    : m_file(std::move(file)), m_stream(stream), m_decoder(std::move(decoder))
{
    // Without a known start, the track starts at zero; without a known duration, it has no end, so
    // frameAt never rejects a late time.
    MediaTime start = stream->start_time == AV_NOPTS_VALUE ? MediaTime::zero()
                                                           : ffmpeg::toMediaTime(stream->start_time, stream->time_base);
    m_end = stream->duration == AV_NOPTS_VALUE ? MediaTime::positiveInfinity()
                                               : start + ffmpeg::toMediaTime(stream->duration, stream->time_base);
}

VideoFrameDecoder::~VideoFrameDecoder() = default;

Result<bool> VideoFrameDecoder::decodeNext(Decoded& into)
{
    if (!into.frame)
        into.frame = ffmpeg::makeFrame();
    // The frame is unreferenced first, so it can be decoded into again without holding the
    // previous picture.
    av_frame_unref(into.frame.get());
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    while (true) {
        auto outcome = m_decoder->receive(*into.frame);
        if (!outcome)
            return outcome.error();
        if (*outcome == StreamDecoder::Outcome::Frame) {
            into.time = ffmpeg::frameTime(*into.frame, m_stream->time_base);
            return true;
        }
        if (*outcome == StreamDecoder::Outcome::Ended)
            return false;
        Result<void> sent;
        // Packets of other tracks are read and dropped until one of this track is sent or the file
        // ends.
        while (!m_demuxerEnded) {
            auto read = m_file->readPacket(*packet);
            if (!read)
                return read.error();
            if (!*read) {
                m_demuxerEnded = true;
                break;
            }
            bool ours = packet->stream_index == m_stream->index;
            if (ours)
                sent = m_decoder->send(packet.get());
            // Each packet is unreferenced after use, since the same packet object is read into
            // again.
            av_packet_unref(packet.get());
            if (ours)
                break;
        }
        if (m_demuxerEnded)
            sent = m_decoder->send(nullptr);
        if (!sent)
            return sent.error();
    }
}

bool VideoFrameDecoder::keyFrameBetween(const MediaTime& from, const MediaTime& to) const
{
    int64_t target = ffmpeg::fromMediaTime(to, m_stream->time_base);
    // Without AVSEEK_FLAG_ANY, this finds the last key frame at or before `to` in the demuxer's
    // index.
    int index = av_index_search_timestamp(m_stream, target, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* entry = index >= 0 ? avformat_index_get_entry(m_stream, index) : nullptr;
    // Example: with the current frame at 1 s and key frames at 0 s and 2 s, asking for 3 s finds 2
    // s > 1 s, so seeking is cheaper than decoding forward.
    return entry && entry->timestamp > ffmpeg::fromMediaTime(from, m_stream->time_base);
}

void VideoFrameDecoder::seek(const MediaTime& time)
{
    int64_t target = ffmpeg::fromMediaTime(time, m_stream->time_base);
    if (av_seek_frame(m_file->context(), m_stream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m_file->context(), m_stream->index, target, 0);
    m_decoder->flush();
    m_demuxerEnded = false;
    // Both cached frames are invalidated, because after the seek they no longer follow from the
    // decoder's position.
    m_current.time = MediaTime::invalid();
    m_lookahead.time = MediaTime::invalid();
}

Result<VideoFrameDecoder::Frame> VideoFrameDecoder::frameAt(const MediaTime& time, const MediaTime& before,
                                                            const MediaTime& after)
{
    // A time that is not a number, lies before zero or lies at or after the track's end gives an
    // error, not a frame.
    if (!time.isNumeric() || time < MediaTime::zero() || time >= m_end)
        return makeError("there is no frame at " + time.description());
    bool tolerant = before > MediaTime::zero() || after > MediaTime::zero();
    if (!m_current.time.isValid() || time < m_current.time || keyFrameBetween(m_current.time, time))
        seek(time);
    if (!m_current.time.isValid()) {
        auto decoded = decodeNext(m_current);
        if (!decoded)
            return decoded.error();
        if (!*decoded)
            return makeError("there is no frame at " + time.description());
    }
    while (true) {
        bool withinTolerance = m_current.time >= time - before && m_current.time <= time + after;
        // A frame after the asked time is all there is when nothing earlier exists.
        if ((tolerant && withinTolerance) || m_current.time >= time)
            return Frame{m_current.frame.get(), m_current.time};
        if (!m_lookahead.time.isValid()) {
            auto decoded = decodeNext(m_lookahead);
            if (!decoded)
                return decoded.error();
            // At the end of the stream, the last decoded frame is the one still shown.
            if (!*decoded)
                return Frame{m_current.frame.get(), m_current.time};
        }
        // Example: frames at 0, 1/30 and 2/30 with 0.05 asked: 1/30 is not past 0.05, so it
        // becomes current; 2/30 is past it, so 1/30 is returned.
        if (m_lookahead.time > time)
            return Frame{m_current.frame.get(), m_current.time};
        // The old current frame becomes the lookahead slot and is decoded into next time, so a
        // returned frame is only valid until the next call.
        std::swap(m_current, m_lookahead);
        m_lookahead.time = MediaTime::invalid();
    }
}

}
