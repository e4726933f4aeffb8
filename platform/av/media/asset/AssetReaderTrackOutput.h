#pragma once
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/av/media/codec/AudioResampler.h"
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBufferPool.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/av/media/codec/StreamDecoder.h"

#include <deque>
#include <memory>
#include <vector>

namespace av {

class AssetReader;

// Decoded samples of one track of a reader: video as BGRA pixel buffers (the frame on display at the range's start
// first), audio as 16-bit interleaved PCM in
// buffers of 1024 frames (the last one shorter), at the track's own rate and channels unless others are asked for.
class AssetReaderTrackOutput : public std::enable_shared_from_this<AssetReaderTrackOutput> {
public:
    static constexpr size_t audioFramesPerBuffer = 1024;

    static std::shared_ptr<AssetReaderTrackOutput> createVideo(std::shared_ptr<AssetTrack> track);
    // 0 keeps the track's sample rate or channel count.
    static std::shared_ptr<AssetReaderTrackOutput> createAudio(std::shared_ptr<AssetTrack> track, double sampleRate = 0,
                                                               int channels = 0);

    const std::shared_ptr<AssetTrack>& track() const { return m_track; }
    MediaType mediaType() const { return m_track->mediaType(); }

    // The next sample in presentation order, or null at the end of the range, when the reader is not reading
    // or when it failed (the reader's status tells which).
    std::shared_ptr<SampleBuffer> copyNextSampleBuffer();

private:
    friend class AssetReader;
    AssetReaderTrackOutput(std::shared_ptr<AssetTrack> track, double sampleRate, int channels);

    // Used by the reader with its lock held.
    Result<void> prepare(const AVStream& stream);
    // Turns a decoded frame into samples for m_ready (audio: into m_audio), keeping to `range`.
    Result<void> takeFrame(AVFrame& frame, const MediaTimeRange& range);
    Result<std::shared_ptr<SampleBuffer>> makeVideoSample(const AVFrame& frame);
    // At the end of the track: the frame held back before the range's start, when nothing came after it.
    Result<void> takeHeldFrame();
    std::shared_ptr<SampleBuffer> takeAudio(bool all);

    std::shared_ptr<AssetTrack> m_track;
    std::weak_ptr<AssetReader> m_reader;
    double m_requestedSampleRate;
    int m_requestedChannels;

    std::unique_ptr<StreamDecoder> m_decoder;
    MediaTimeRange m_range;   // the reader's range within the track
    AVRational m_timeBase{0, 1};
    std::deque<ffmpeg::PacketPtr> m_packets;   // demuxed for this output, not yet decoded
    bool m_ended = false;
    std::deque<std::shared_ptr<SampleBuffer>> m_ready;   // samples made, not yet delivered
    ffmpeg::FramePtr m_held;                             // the last frame before the range's start: on display there
    FrameScaler m_scaler;
    std::shared_ptr<PixelBufferPool> m_pool;
    std::unique_ptr<AudioResampler> m_resampler;
    std::vector<int16_t> m_audio;            // converted samples not yet delivered
    int64_t m_audioStart = AV_NOPTS_VALUE;   // output-rate frame index of m_audio's first frame
    int m_outputRate = 0;
    int m_outputChannels = 0;
};

}
