/*
 * Turns one track's decoded frames into samples for the reader that owns it. prepare opens the
 * decoder and fixes the audio output format. takeFrame sorts each frame against the range: video
 * becomes pooled BGRA buffers through makeVideoSample, and audio is resampled to interleaved
 * 16-bit PCM that collects in m_audio until takeAudio cuts it into 1024-frame buffers.
 */
#include "platform/av/media/asset/AssetReaderTrackOutput.h"

#include "platform/av/media/asset/AssetReader.h"

#include <algorithm>
#include <cmath>

namespace av {

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::createVideo(std::shared_ptr<AssetTrack> track)
{
    if (!track || track->mediaType() != MediaType::Video)
        return nullptr;
    return std::shared_ptr<AssetReaderTrackOutput>(new AssetReaderTrackOutput(std::move(track), 0, 0));
}

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::createAudio(std::shared_ptr<AssetTrack> track,
                                                                            double sampleRate, int channels)
{
    if (!track || track->mediaType() != MediaType::Audio)
        return nullptr;
    return std::shared_ptr<AssetReaderTrackOutput>(new AssetReaderTrackOutput(std::move(track), sampleRate, channels));
}

AssetReaderTrackOutput::AssetReaderTrackOutput(std::shared_ptr<AssetTrack> track, double sampleRate, int channels)
    : m_track(std::move(track)), m_requestedSampleRate(sampleRate), m_requestedChannels(channels)
{
}

std::shared_ptr<SampleBuffer> AssetReaderTrackOutput::copyNextSampleBuffer()
{
    // An output never added to a reader, or whose reader is gone, gives null.
    auto reader = m_reader.lock();
    return reader ? reader->nextSample(*this) : nullptr;
}

Result<void> AssetReaderTrackOutput::prepare(const AVStream& stream)
{
    auto decoder = StreamDecoder::open(stream);
    if (!decoder)
        return decoder.error();
    m_decoder = std::move(*decoder);
    m_timeBase = stream.time_base;
    if (mediaType() == MediaType::Audio) {
        const AVCodecContext& context = m_decoder->context();
        // A requested rate is rounded to whole hertz (44100.4 gives 44100); zero or less in either
        // field keeps the decoder's own value.
        m_outputRate = m_requestedSampleRate > 0 ? int(std::lround(m_requestedSampleRate)) : context.sample_rate;
        m_outputChannels = m_requestedChannels > 0 ? m_requestedChannels : context.ch_layout.nb_channels;
        if (m_outputRate <= 0 || m_outputChannels <= 0)
            return makeError("the audio track has no sample rate or channels");
    }
    return {};
}

Result<std::shared_ptr<SampleBuffer>> AssetReaderTrackOutput::makeVideoSample(const AVFrame& frame)
{
    MediaTime duration =
        frame.pkt_duration > 0 ? ffmpeg::toMediaTime(frame.pkt_duration, m_timeBase) : MediaTime::invalid();
    // The pool is remade whenever the decoded size changes, so its buffers match each frame.
    if (!m_pool || m_pool->width() != frame.width || m_pool->height() != frame.height)
        m_pool = PixelBufferPool::create(frame.width, frame.height, PixelFormat::BGRA32);
    if (!m_pool)
        return makeError("a decoded frame has no size");
    auto image = m_pool->createPixelBuffer();
    if (auto scaled = m_scaler.scale(frame, *image); !scaled)
        return scaled.error();
    return SampleBuffer::makeVideo(std::move(image), ffmpeg::frameTime(frame, m_timeBase), duration);
}

Result<void> AssetReaderTrackOutput::takeHeldFrame()
{
    if (!m_held)
        return {};
    auto sample = makeVideoSample(*m_held);
    m_held.reset();
    if (!sample)
        return sample.error();
    m_ready.push_back(std::move(*sample));
    return {};
}

Result<void> AssetReaderTrackOutput::takeFrame(AVFrame& frame, const MediaTimeRange& range)
{
    MediaTime time = ffmpeg::frameTime(frame, m_timeBase);
    if (mediaType() == MediaType::Video) {
        // A frame at or past the range's end ends this track, so no later frame of it is decoded.
        if (time.isNumeric() && time >= range.end()) {
            m_ended = true;
            m_held.reset();
            return {};
        }
        // Frames before the start wait: the last of them is on display when the range starts.
        if (time.isNumeric() && time < range.start) {
            m_held.reset(av_frame_clone(&frame));
            return {};
        }
        // The held frame comes out first only when this frame starts after the range's start; a
        // frame exactly at the start replaces it. With a start of 2 s, frames at 1.96 s and 2.04 s
        // both come out, in order, while frames at 1.96 s and 2 s give only the one at 2 s.
        if (time > range.start) {
            if (auto held = takeHeldFrame(); !held)
                return held;
        }
        m_held.reset();
        auto sample = makeVideoSample(frame);
        if (!sample)
            return sample.error();
        m_ready.push_back(std::move(*sample));
        return {};
    }

    AudioResampler::Format input{AVSampleFormat(frame.format), frame.sample_rate, frame.ch_layout.nb_channels};
    if (!m_resampler || !(m_resampler->input() == input)) {
        auto resampler = AudioResampler::create(input, {AV_SAMPLE_FMT_S16, m_outputRate, m_outputChannels});
        if (!resampler)
            return resampler.error();
        m_resampler = std::move(*resampler);
    }
    // Only the first frame's time places the audio: a frame at 0.5 s at 48000 Hz sets 24000. Later
    // positions follow from the count of converted frames, not from later timestamps.
    if (m_audioStart == AV_NOPTS_VALUE)
        m_audioStart = time.isNumeric() ? std::llround(time.seconds() * m_outputRate) : 0;
    int capacity = m_resampler->outputCapacity(frame.nb_samples);
    size_t kept = m_audio.size();
    m_audio.resize(kept + size_t(capacity) * m_outputChannels);
    uint8_t* output[1] = {reinterpret_cast<uint8_t*>(m_audio.data() + kept)};
    int converted = m_resampler->convert(frame.extended_data, frame.nb_samples, output, capacity);
    if (converted < 0)
        return ffmpeg::error("audio conversion failed", converted);
    m_audio.resize(kept + size_t(converted) * m_outputChannels);

    int64_t rangeStart = std::llround(range.start.seconds() * m_outputRate);
    // Frames before the start are dropped, no more than are buffered: with m_audioStart at 24000,
    // a start of 1 s at 48000 Hz and 1024 frames buffered, all 1024 go and m_audioStart becomes
    // 25024, and later frames continue the cut.
    if (m_audioStart < rangeStart) {
        int64_t drop = std::min<int64_t>(rangeStart - m_audioStart, int64_t(m_audio.size() / m_outputChannels));
        m_audio.erase(m_audio.begin(), m_audio.begin() + drop * m_outputChannels);
        m_audioStart += drop;
    }
    if (range.end().isNumeric()) {
        int64_t rangeEnd = std::llround(range.end().seconds() * m_outputRate);
        int64_t available = int64_t(m_audio.size() / m_outputChannels);
        // Once the buffer reaches the range's end it is cut there (emptied if it already began
        // past it) and the track ends.
        if (m_audioStart + available >= rangeEnd) {
            m_audio.resize(size_t(std::max<int64_t>(0, rangeEnd - m_audioStart)) * m_outputChannels);
            m_ended = true;
        }
    }
    return {};
}

std::shared_ptr<SampleBuffer> AssetReaderTrackOutput::takeAudio(bool all)
{
    size_t frames = std::min(m_audio.size() / m_outputChannels, audioFramesPerBuffer);
    // Unless `all` is set, only a full 1024-frame buffer is given; with `all` the remainder may be
    // shorter.
    if (!all && frames < audioFramesPerBuffer)
        return nullptr;
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->sampleRate = m_outputRate;
    buffer->channels = m_outputChannels;
    buffer->samples.assign(m_audio.begin(), m_audio.begin() + frames * m_outputChannels);
    m_audio.erase(m_audio.begin(), m_audio.begin() + frames * m_outputChannels);
    // The first buffer after a 1 s start at 48000 Hz is stamped 48000/48000 = 1 s, and the next
    // 49024/48000.
    MediaTime time = MediaTime::make(m_audioStart, m_outputRate);
    m_audioStart += int64_t(frames);
    return SampleBuffer::makeAudio(std::move(buffer), time);
}

}
