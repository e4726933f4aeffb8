#pragma once
#include "platform/av/media/asset/OutputSettings.h"
#include "platform/av/media/codec/AudioBuffer.h"
#include "platform/av/media/codec/AudioResampler.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/foundation/MediaTime.h"

#include <functional>
#include <memory>
#include <optional>

struct AVAudioFifo;

namespace av {

// Turns appended 16-bit interleaved audio into packets: AAC, 16-bit PCM at set rate and channels, or (without
// settings) 16-bit PCM in the format of the first buffer appended, later buffers converted to it. Audio is laid out
// without gaps from where its first buffer falls.
class AudioEncoder {
public:
    using PacketSink = std::function<Result<void>(ffmpeg::PacketPtr)>;

    static Result<std::unique_ptr<AudioEncoder>> open(const std::optional<AudioSettings>& settings, bool globalHeader);
    ~AudioEncoder();

    // The stored format is known (always, except for pass-through before its first buffer).
    bool isConfigured() const { return m_output.sampleRate > 0; }
    bool hasSamples() const { return m_nextPts != AV_NOPTS_VALUE; }
    AVRational timeBase() const { return AVRational{1, m_output.sampleRate}; }
    void fillParameters(AVCodecParameters& parameters) const;

    // `relativeTime`: where the buffer starts on the track's timeline (negative parts are cut off).
    Result<void> encode(const AudioBuffer& buffer, const MediaTime& relativeTime, const PacketSink& sink);
    Result<void> finish(const PacketSink& sink);

private:
    AudioEncoder(ffmpeg::CodecContextPtr context, AudioResampler::Format output);
    Result<void> prepareFor(const AudioBuffer& buffer);
    Result<void> convertAndStore(const uint8_t* const* input, int frames, const PacketSink& sink);
    Result<void> encodeFromFifo(bool flushAll, const PacketSink& sink);
    Result<void> writePcm(const uint8_t* data, int frames, const PacketSink& sink);
    Result<void> receivePackets(const PacketSink& sink);

    ffmpeg::CodecContextPtr m_context;   // AAC only
    AudioResampler::Format m_output;     // s16 interleaved for PCM, float planar for AAC
    AudioResampler::Format m_input;
    std::unique_ptr<AudioResampler> m_resampler;   // only when the appended format differs
    AVAudioFifo* m_fifo = nullptr;                 // AAC: samples waiting for a whole encoder frame
    int64_t m_nextPts = AV_NOPTS_VALUE;            // in output samples
    int64_t m_inputFramesToDrop = 0;
};

}
