#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/MediaTime.h"

namespace av {
class SampleBuffer;
}
class LumioByteRing;

// The sound of a movie whose times are stretched, on its way to the writer: each buffer's bytes are queued in a
// byte ring and handed on in chunks of at most `chunkBytes` whole frames, each with the source time of its first
// frame, so that the stretcher gets blocks of one size. Used from one thread at a time, the source's audio's.
class LumioMovieAudioRing {
public:
    using Chunk = std::function<void(const av::SampleBuffer&)>;

    LumioMovieAudioRing(size_t chunkBytes, Chunk chunk);
    ~LumioMovieAudioRing();

    // Queues the buffer's audio and hands on a chunk once there is one. No buffer: the source's audio has ended,
    // and everything queued is handed on.
    void append(const std::shared_ptr<av::SampleBuffer>& buffer);
    // The ring holds a chunk's worth.
    bool hasChunk() const;
    // Hands on up to one chunk.
    void consumeChunk();

private:
    bool makeRing();

    const size_t m_chunkBytes;
    const Chunk m_chunk;
    std::unique_ptr<LumioByteRing> m_ring;
    std::shared_ptr<av::SampleBuffer> m_lastRealBuffer;
    MediaTime m_tailTime = MediaTime::invalid();   // source time of the ring's oldest byte
};
