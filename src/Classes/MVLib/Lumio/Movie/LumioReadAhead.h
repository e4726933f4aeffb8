#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace av {
class AssetReaderTrackOutput;
class SampleBuffer;
}

// Decodes a movie's video and audio ahead of their use, on a thread of its own and a few samples of each at most,
// so that decoding the next frames overlaps with drawing and encoding the ones before. Each track's samples come
// out in the reader's order; null marks the track's end, or the reader's failure (its status tells which).
class LumioReadAhead {
public:
    static constexpr size_t videoFramesAhead = 4;
    static constexpr size_t audioBuffersAhead = 16;

    // `audio` may be null: only video is read.
    LumioReadAhead(std::shared_ptr<av::AssetReaderTrackOutput> video,
                   std::shared_ptr<av::AssetReaderTrackOutput> audio);
    // Stops reading once the sample being decoded is made.
    ~LumioReadAhead();
    LumioReadAhead(const LumioReadAhead&) = delete;
    LumioReadAhead& operator=(const LumioReadAhead&) = delete;

    // Each waits until the track's next sample is decoded or the track has ended.
    std::shared_ptr<av::SampleBuffer> nextVideo() { return next(m_video); }
    std::shared_ptr<av::SampleBuffer> nextAudio() { return next(m_audio); }

private:
    struct Track {
        std::shared_ptr<av::AssetReaderTrackOutput> output;
        size_t capacity = 0;
        std::deque<std::shared_ptr<av::SampleBuffer>> ready;
        bool ended = false;
        bool wantsMore() const { return output && !ended && ready.size() < capacity; }
    };

    std::shared_ptr<av::SampleBuffer> next(Track& track);
    void read();
    // The track to decode next: an audio track that has run dry first (it is cheap), then video.
    Track* trackToRead();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Track m_video;
    Track m_audio;
    bool m_stopping = false;
    std::thread m_thread;   // last: it starts once everything above is set
};
