#pragma once
#include "platform/av/media/codec/PixelBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace av {

// Hands out pixel buffers of one size and format, reusing the memory of buffers that have gone away, so that a
// stream of pictures allocates (and the kernel maps) its memory once. A pool's buffers come uninitialised or
// holding an earlier picture: whoever takes one writes it whole. Thread-safe; buffers may outlive the pool.
class PixelBufferPool {
public:
    // `maximumFree`: buffers kept for reuse; more that come back are freed. `allocationTally`, when given, counts
    // the allocations of every pool sharing it, also after a pool was replaced (a camera's, over its sizes).
    static std::shared_ptr<PixelBufferPool> create(int width, int height, PixelFormat format, size_t maximumFree = 8,
                                                   std::shared_ptr<std::atomic<size_t>> allocationTally = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_format; }

    std::shared_ptr<PixelBuffer> createPixelBuffer();
    // As createPixelBuffer, but none (nullptr) while `threshold` of the pool's buffers are in use, as a camera's
    // sensor has a fixed number of buffers and loses a frame when its consumers hold them all.
    std::shared_ptr<PixelBuffer> createPixelBufferWithThreshold(size_t threshold);

    // Makes buffers until `count` are free or in use (or the pool keeps no more free ones), their memory touched:
    // a picture drawn into fresh memory pays for each page as it draws, which for the first photos of a 12 MP
    // burst, all at once, took seconds. Any thread; takes as long as that first use. Stops before a buffer once
    // `wanted` says the pool is no longer needed.
    void prepare(size_t count, const std::function<bool()>& wanted);

    // Buffers waiting for reuse.
    size_t freeCount() const;
    // Buffers handed out and not yet back.
    size_t inUseCount() const;
    // Buffers whose memory the pool has allocated since it was made: flat once a stream has warmed it up.
    size_t allocationCount() const;

private:
    struct Shared {
        mutable std::mutex mutex;
        std::vector<std::unique_ptr<PixelBuffer::Storage>> free;   // guarded by mutex
        size_t maximumFree = 8;
        size_t inUse = 0;         // guarded by mutex
        size_t preparing = 0;     // guarded by mutex: being made by prepare
        size_t allocations = 0;   // guarded by mutex
        std::shared_ptr<std::atomic<size_t>> allocationTally;

        void countAllocationLocked()
        {
            ++allocations;
            if (allocationTally)
                ++*allocationTally;
        }
    };
    PixelBufferPool(int width, int height, PixelFormat format, size_t maximumFree,
                    std::shared_ptr<std::atomic<size_t>> allocationTally);
    std::shared_ptr<PixelBuffer> take(size_t threshold);

    int m_width;
    int m_height;
    PixelFormat m_format;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}
