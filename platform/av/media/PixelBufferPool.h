#pragma once
#include "platform/av/media/PixelBuffer.h"

#include <memory>
#include <mutex>
#include <vector>

namespace av {

// Hands out pixel buffers of one size and format, reusing the memory of buffers that have gone away.
// Thread-safe; buffers may outlive the pool.
class PixelBufferPool {
public:
    static std::shared_ptr<PixelBufferPool> create(int width, int height, PixelFormat format);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_format; }

    std::shared_ptr<PixelBuffer> createPixelBuffer();
    // Buffers waiting for reuse.
    size_t freeCount() const;

private:
    struct Shared {
        std::mutex mutex;
        std::vector<std::unique_ptr<PixelBuffer::Storage>> free;   // guarded by mutex
    };
    PixelBufferPool(int width, int height, PixelFormat format);

    int m_width;
    int m_height;
    PixelFormat m_format;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}
