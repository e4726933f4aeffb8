/*
 * Recycles pixel buffer storage. Each buffer the pool makes carries a return callback that holds
 * only a weak reference to the pool's shared free list. Storage therefore comes back when the
 * buffer releases it, and is discarded once the pool is gone. The free list and its mutex live in
 * a separately shared block, so callbacks can reach them without keeping the pool alive.
 */
#include "platform/av/media/PixelBufferPool.h"

namespace av {

namespace {
// Returned storage beyond this many idle blocks is dropped, which bounds the memory the pool
// holds.
constexpr size_t maximumFreeBuffers = 8;
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int width, int height, PixelFormat format)
{
    // Non-positive sizes give a null pool rather than one of empty buffers.
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(width, height, format));
}

PixelBufferPool::PixelBufferPool(int width, int height, PixelFormat format)
    : m_width(width)
    , m_height(height)
    , m_format(format)
{
}

std::shared_ptr<PixelBuffer> PixelBufferPool::createPixelBuffer()
{
    std::unique_ptr<PixelBuffer::Storage> storage;
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->free.empty()) {
            storage = std::move(m_shared->free.back());
            m_shared->free.pop_back();
        }
    }
    // Allocation happens outside the lock, only when the free list was empty.
    if (!storage)
        storage = PixelBuffer::allocateStorage(m_width, m_height, m_format);
    std::weak_ptr<Shared> shared = m_shared;
    return std::make_shared<PixelBuffer>(m_width, m_height, m_format, std::move(storage),
                                         [shared](std::unique_ptr<PixelBuffer::Storage> returned) {
                                             auto pool = shared.lock();
                                             if (!pool)
                                                 return;
                                             std::lock_guard lock(pool->mutex);
                                             if (pool->free.size() < maximumFreeBuffers)
                                                 pool->free.push_back(std::move(returned));
                                         });
}

size_t PixelBufferPool::freeCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->free.size();
}

}
