/*
 * Queues the source's 16-bit interleaved audio in a byte ring and hands it to the chunk callback
 * in blocks of whole frames. append copies each buffer in and drains chunks whenever it runs out
 * of room; after that it hands on one chunk if a full one is waiting. consumeChunk takes the
 * format from the last real buffer and stamps each chunk with the running tail time. The ring is
 * made on first use.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieAudioRing.h"

#include <algorithm>
#include <cstring>

#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioByteRing.h"

LumioMovieAudioRing::LumioMovieAudioRing(size_t chunkBytes, Chunk chunk)
    : m_chunkBytes(chunkBytes), m_chunk(std::move(chunk))
{
}

LumioMovieAudioRing::~LumioMovieAudioRing() = default;

bool LumioMovieAudioRing::makeRing()
{
    if (m_ring)
        return true;
    Result<std::unique_ptr<LumioByteRing>> ring = LumioByteRing::create();
    if (!ring.ok()) {
        zlog::error("LumioMovieWriter: no ring for the audio: ", ring.error().message);
        return false;
    }
    m_ring = std::move(*ring);
    return true;
}

void LumioMovieAudioRing::append(const std::shared_ptr<av::SampleBuffer>& buffer)
{
    if (!makeRing())
        return;
    if (!buffer) {
        // The end of the source's audio: everything still queued is written.
        while (m_ring->fillCount() > 0 && m_lastRealBuffer)
            consumeChunk();
        return;
    }
    const std::shared_ptr<av::AudioBuffer>& audio = buffer->audioBuffer();
    // A buffer without samples or channels is dropped, and the queue and its time are left alone.
    if (!audio || audio->channels < 1) {
        zlog::warning("LumioMovieWriter: an audio buffer without audio at ", buffer->presentationTime().description(),
                      " is left out");
        return;
    }
    // A change in channel count drains the queue first, because consumeChunk reads the frame size
    // from the last buffer and the old bytes must be cut by their own frame size.
    if (m_lastRealBuffer && m_lastRealBuffer->audioBuffer()->channels != audio->channels)
        while (m_ring->fillCount() > 0)
            consumeChunk();
    // The time restarts only when the ring is empty. After that, times come from counting frames,
    // not from later buffers' stamps.
    if (m_ring->fillCount() == 0)
        m_tailTime = buffer->presentationTime();
    m_lastRealBuffer = buffer;
    // A buffer larger than the free space goes in piece by piece, chunks drained in between to make room.
    const size_t frameBytes = size_t(audio->channels) * sizeof(int16_t);
    const auto* bytes = reinterpret_cast<const uint8_t*>(audio->samples.data());
    size_t remaining = audio->byteCount();
    while (remaining > 0) {
        size_t available = 0;
        uint8_t* head = m_ring->head(available);
        // Only whole frames go in: stereo frames are 4 bytes, so 6 bytes of room take 4.
        const size_t piece = std::min(available, remaining) / frameBytes * frameBytes;
        if (piece == 0) {
            const size_t before = m_ring->fillCount();
            consumeChunk();
            // If draining frees nothing, the rest is dropped instead of looping for ever.
            if (m_ring->fillCount() == before) {
                zlog::error("LumioMovieWriter: ", remaining, " bytes of audio at ",
                            buffer->presentationTime().description(), " found no room and are lost");
                return;
            }
            continue;
        }
        std::memcpy(head, bytes, piece);
        m_ring->produce(piece);
        bytes += piece;
        remaining -= piece;
    }
    // At most one chunk goes out per buffer. The rest waits for more appends or for the caller's
    // consumeChunk.
    if (hasChunk())
        consumeChunk();
}

bool LumioMovieAudioRing::hasChunk() const { return m_ring && m_ring->fillCount() >= m_chunkBytes; }

void LumioMovieAudioRing::consumeChunk()
{
    if (!m_ring || !m_lastRealBuffer)
        return;
    const av::AudioBuffer& format = *m_lastRealBuffer->audioBuffer();
    const size_t channels = size_t(std::max(1, format.channels));
    const size_t frameBytes = channels * sizeof(int16_t);
    size_t filled = 0;
    const uint8_t* tail = m_ring->tail(filled);
    // Example: with chunkBytes 4097, 4-byte frames and 10000 bytes queued, the chunk takes 4096
    // bytes.
    const size_t bytes = std::min(filled, m_chunkBytes) / frameBytes * frameBytes;
    // Less than one frame left can never form a chunk, so it is discarded to empty the ring.
    if (bytes == 0) {
        m_ring->clear();
        return;
    }
    auto chunk = std::make_shared<av::AudioBuffer>();
    chunk->sampleRate = format.sampleRate;
    chunk->channels = int(channels);
    chunk->samples.resize(bytes / sizeof(int16_t));
    std::memcpy(chunk->samples.data(), tail, bytes);
    m_ring->consume(bytes);
    const MediaTime chunkTime = m_tailTime;
    // The next chunk starts after this one's frames: 4096 bytes of stereo at 44100 Hz is 1024
    // frames, about 23 ms. Without a sample rate the time stays where it is.
    if (format.sampleRate > 0)
        m_tailTime = m_tailTime + MediaTime::make(int64_t(bytes / frameBytes), int32_t(format.sampleRate));
    // The chunk carries the time of its first frame, taken before the advance.
    m_chunk(*av::SampleBuffer::makeAudio(std::move(chunk), chunkTime));
}
