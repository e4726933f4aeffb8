/*
 * Turns interleaved 16-bit AudioBuffers into packets for a PacketSink, either as 16-bit PCM or as
 * AAC. Input is resampled whenever its format differs from the output format. PCM is then packed
 * straight into packets, while AAC passes through a FIFO that releases whole encoder frames.
 * Timestamps count output samples from the first buffer's time, and a negative first time drops
 * that many input frames instead. Buffers arrive through encode, and finish then flushes the
 * resampler, the FIFO's partial frame and the encoder.
 */
#include "platform/av/media/codec/AudioEncoder.h"

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

namespace av {

Result<std::unique_ptr<AudioEncoder>> AudioEncoder::open(const std::optional<AudioSettings>& settings,
                                                         bool globalHeader)
{
    ffmpeg::initialize();
    // Without settings the encoder is PCM with no rate or channels yet; prepareFor adopts the
    // first buffer's format while the encoder is unconfigured.
    if (!settings)
        return std::unique_ptr<AudioEncoder>(new AudioEncoder(nullptr, {AV_SAMPLE_FMT_S16, 0, 0}));
    if (settings->sampleRate <= 0 || settings->channels <= 0)
        return makeError("audio settings need a sample rate and channels");
    // Example: 44099.6 rounds to 44100.
    int rate = int(std::lround(settings->sampleRate));
    if (settings->format == AudioFormat::LinearPCM)
        return std::unique_ptr<AudioEncoder>(new AudioEncoder(nullptr, {AV_SAMPLE_FMT_S16, rate, settings->channels}));

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return makeError("the AAC encoder is missing");
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    // The AAC encoder takes planar float. Because input is always S16, AAC output always needs a
    // resampler.
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, settings->channels);
    context->bit_rate = settings->bitRate;
    context->time_base = AVRational{1, rate};
    // Puts the codec configuration in extradata instead of in the packets.
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0)
        return ffmpeg::error("cannot open the AAC encoder", status);
    AudioResampler::Format output{AV_SAMPLE_FMT_FLTP, rate, settings->channels};
    return std::unique_ptr<AudioEncoder>(new AudioEncoder(std::move(context), output));
}

AudioEncoder::AudioEncoder(ffmpeg::CodecContextPtr context, AudioResampler::Format output)
    : m_context(std::move(context)), m_output(output)
{
    if (m_context)
        m_fifo = av_audio_fifo_alloc(m_output.sampleFormat, m_output.channels, m_context->frame_size * 2);
}

AudioEncoder::~AudioEncoder()
{
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
}

void AudioEncoder::fillParameters(AVCodecParameters& parameters) const
{
    if (m_context) {
        avcodec_parameters_from_context(&parameters, m_context.get());
        return;
    }
    // PCM parameters are built by hand. Example: 48000 Hz stereo gives a block align of 4 bytes
    // and 1,536,000 bit/s.
    parameters.codec_type = AVMEDIA_TYPE_AUDIO;
    parameters.codec_id = AV_CODEC_ID_PCM_S16LE;
    parameters.format = AV_SAMPLE_FMT_S16;
    parameters.sample_rate = m_output.sampleRate;
    // Releases any previous layout before setting the default one.
    av_channel_layout_uninit(&parameters.ch_layout);
    av_channel_layout_default(&parameters.ch_layout, m_output.channels);
    parameters.bits_per_coded_sample = 16;
    parameters.block_align = 2 * m_output.channels;
    parameters.bit_rate = int64_t(m_output.sampleRate) * 16 * m_output.channels;
}

Result<void> AudioEncoder::prepareFor(const AudioBuffer& buffer)
{
    AudioResampler::Format input{AV_SAMPLE_FMT_S16, int(std::lround(buffer.sampleRate)), buffer.channels};
    if (input.sampleRate <= 0 || input.channels <= 0)
        return makeError("audio buffer without a sample rate or channels");
    if (!isConfigured())
        m_output = input;
    // An unchanged format keeps the current resampler and whatever it has buffered.
    if (m_input == input)
        return {};
    m_input = input;
    m_resampler.reset();
    // No conversion is needed, so the resampler stays empty.
    if (input == m_output)
        return {};
    auto resampler = AudioResampler::create(input, m_output);
    if (!resampler)
        return resampler.error();
    m_resampler = std::move(*resampler);
    return {};
}

Result<void> AudioEncoder::encode(const AudioBuffer& buffer, const MediaTime& relativeTime, const PacketSink& sink)
{
    if (auto prepared = prepareFor(buffer); !prepared)
        return prepared;
    // The first buffer sets the clock. Example: -0.1 s at 48000 Hz input drops 4800 input frames
    // and starts pts at 0; 0.5 s at 44100 Hz output starts pts at 22050.
    if (m_nextPts == AV_NOPTS_VALUE) {
        double seconds = relativeTime.seconds();
        if (std::isnan(seconds))
            seconds = 0;
        if (seconds < 0) {
            m_inputFramesToDrop = std::llround(-seconds * m_input.sampleRate);
            m_nextPts = 0;
        } else {
            m_nextPts = std::llround(seconds * m_output.sampleRate);
        }
    }
    int64_t frames = int64_t(buffer.frameCount());
    // The drop can span several buffers, and a buffer that is wholly dropped produces nothing.
    int64_t skipped = std::min(frames, m_inputFramesToDrop);
    m_inputFramesToDrop -= skipped;
    if (frames == skipped)
        return {};
    // Skips skipped × channels interleaved values.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(buffer.samples.data() + skipped * buffer.channels);
    return convertAndStore(&data, int(frames - skipped), sink);
}

Result<void> AudioEncoder::convertAndStore(const uint8_t* const* input, int frames, const PacketSink& sink)
{
    const uint8_t* const* converted = input;
    int convertedFrames = frames;
    std::vector<std::vector<uint8_t>> planes;
    std::vector<uint8_t*> planePointers;
    if (m_resampler) {
        // Planar output gets one plane per channel; packed output gets a single plane holding
        // every channel.
        int capacity = m_resampler->outputCapacity(frames);
        bool planar = av_sample_fmt_is_planar(m_output.sampleFormat);
        int planeCount = planar ? m_output.channels : 1;
        size_t planeBytes =
            size_t(capacity) * av_get_bytes_per_sample(m_output.sampleFormat) * (planar ? 1 : m_output.channels);
        planes.assign(planeCount, std::vector<uint8_t>(planeBytes));
        for (auto& plane : planes)
            planePointers.push_back(plane.data());
        // The result can be fewer frames than were given, because the resampler holds some back.
        convertedFrames = m_resampler->convert(input, frames, planePointers.data(), capacity);
        if (convertedFrames < 0)
            return ffmpeg::error("audio conversion failed", convertedFrames);
        converted = planePointers.data();
    }
    if (convertedFrames == 0)
        return {};
    if (!m_context)
        return writePcm(converted[0], convertedFrames, sink);
    // A short write counts as running out of memory.
    if (av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(const_cast<uint8_t**>(converted)), convertedFrames)
        < convertedFrames)
        return makeError("out of memory for audio");
    return encodeFromFifo(false, sink);
}

Result<void> AudioEncoder::writePcm(const uint8_t* data, int frames, const PacketSink& sink)
{
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    // Example: 1024 stereo frames are 4096 bytes.
    int bytes = frames * 2 * m_output.channels;
    if (av_new_packet(packet.get(), bytes) < 0)
        return makeError("out of memory for audio");
    std::copy(data, data + bytes, packet->data);
    packet->pts = packet->dts = m_nextPts;
    packet->duration = frames;
    packet->flags |= AV_PKT_FLAG_KEY;
    m_nextPts += frames;
    return sink(std::move(packet));
}

Result<void> AudioEncoder::encodeFromFifo(bool flushAll, const PacketSink& sink)
{
    int frameSize = m_context->frame_size;
    // Encodes while a full frame is waiting, or, when flushing, while anything remains, so the
    // last frame may be short.
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flushAll && av_audio_fifo_size(m_fifo) > 0)) {
        int frames = std::min(frameSize, av_audio_fifo_size(m_fifo));
        ffmpeg::FramePtr frame = ffmpeg::makeFrame();
        frame->nb_samples = frames;
        frame->format = m_context->sample_fmt;
        frame->sample_rate = m_context->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &m_context->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return makeError("out of memory for audio");
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(frame->data), frames);
        // The time base is 1/rate, so pts advances by the frame's sample count.
        frame->pts = m_nextPts;
        m_nextPts += frames;
        int status = avcodec_send_frame(m_context.get(), frame.get());
        if (status < 0)
            return ffmpeg::error("audio encoding failed", status);
        // Packets are drained after every frame sent.
        if (auto received = receivePackets(sink); !received)
            return received;
    }
    return {};
}

Result<void> AudioEncoder::receivePackets(const PacketSink& sink)
{
    while (true) {
        ffmpeg::PacketPtr packet = ffmpeg::makePacket();
        int status = avcodec_receive_packet(m_context.get(), packet.get());
        // EAGAIN means the encoder needs more input, and EOF means draining has finished; both end
        // this pass normally.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return {};
        if (status < 0)
            return ffmpeg::error("audio encoding failed", status);
        if (auto written = sink(std::move(packet)); !written)
            return written;
    }
}

Result<void> AudioEncoder::finish(const PacketSink& sink)
{
    // The resampler is flushed only if encode ever ran; a null input with 0 frames drains what it
    // holds.
    if (m_resampler && m_nextPts != AV_NOPTS_VALUE) {
        if (auto flushed = convertAndStore(nullptr, 0, sink); !flushed)
            return flushed;
    }
    if (!m_context)
        return {};
    if (auto encoded = encodeFromFifo(true, sink); !encoded)
        return encoded;
    // A null frame starts draining, and EOF is accepted if the encoder was already drained.
    int status = avcodec_send_frame(m_context.get(), nullptr);
    if (status < 0 && status != AVERROR_EOF)
        return ffmpeg::error("audio encoding failed", status);
    return receivePackets(sink);
}

}
