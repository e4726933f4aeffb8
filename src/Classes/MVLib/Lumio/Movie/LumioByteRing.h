#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/foundation/Result.h"

// A ring of bytes whose memory is mapped twice back to back, so that the free space after the head and the filled
// data after the tail are each one contiguous block however they wrap. One side writes at the head, the other
// reads at the tail; the fill count between them changes only by atomic additions.
class LumioByteRing {
public:
    static constexpr size_t defaultLength = 81920;

    // The length is rounded up to whole pages.
    static Result<std::unique_ptr<LumioByteRing>> create(size_t length = defaultLength);
    ~LumioByteRing();
    LumioByteRing(const LumioByteRing&) = delete;
    LumioByteRing& operator=(const LumioByteRing&) = delete;

    size_t length() const { return m_length; }
    size_t fillCount() const { return m_fillCount.load(); }
    size_t freeSpace() const { return m_length - fillCount(); }

    // Where the next bytes go; `available` receives the free space.
    uint8_t* head(size_t& available);
    void produce(size_t bytes);
    // Where the oldest bytes are; `available` receives the fill count.
    const uint8_t* tail(size_t& available) const;
    void consume(size_t bytes);
    void clear();

private:
    LumioByteRing(uint8_t* memory, size_t length) : m_memory(memory), m_length(length) {}

    uint8_t* m_memory;
    size_t m_length;
    size_t m_head = 0;   // written by the producer only
    size_t m_tail = 0;   // written by the consumer only
    std::atomic<size_t> m_fillCount{0};
};
