/*
 * Hands out PixelBuffers of one size and format, reusing storage from a free list in a shared
 * block and allocating only when that list is empty. Each buffer carries a release callback
 * holding a weak reference to the block: while the pool lives, the storage goes back to the list
 * (up to maximumFree), and once the pool is gone it is simply freed. The block's mutex guards its
 * list and counters, and prepare fills the list ahead of use.
 */
#include "platform/av/media/codec/PixelBufferPool.h"

#include <limits>

namespace av {

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int width, int height, PixelFormat format, size_t maximumFree,
                                                         std::shared_ptr<std::atomic<size_t>> allocationTally)
{
    // A zero or negative size gives no pool (nullptr) rather than a pool of empty buffers.
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::shared_ptr<PixelBufferPool>(
        new PixelBufferPool(width, height, format, maximumFree, std::move(allocationTally)));
}

PixelBufferPool::PixelBufferPool(int width, int height, PixelFormat format, size_t maximumFree,
                                 std::shared_ptr<std::atomic<size_t>> allocationTally)
    : m_width(width), m_height(height), m_format(format)
{
    // These settings live in the shared block because the release callbacks read it, not the pool
    // object.
    m_shared->maximumFree = maximumFree;
    m_shared->allocationTally = std::move(allocationTally);
}

// With SIZE_MAX as the threshold, inUse can never reach it, so this call is never refused.
std::shared_ptr<PixelBuffer> PixelBufferPool::createPixelBuffer() { return take(std::numeric_limits<size_t>::max()); }

std::shared_ptr<PixelBuffer> PixelBufferPool::createPixelBufferWithThreshold(size_t threshold)
{
    return take(threshold);
}

std::shared_ptr<PixelBuffer> PixelBufferPool::take(size_t threshold)
{
    std::unique_ptr<PixelBuffer::Storage> storage;
    {
        std::lock_guard lock(m_shared->mutex);
        // A threshold of 0 refuses every request; a threshold of 3 refuses while three buffers are
        // out.
        if (m_shared->inUse >= threshold)
            return nullptr;
        // Counted before the allocation so a concurrent call's threshold check already sees this
        // buffer.
        ++m_shared->inUse;
        if (!m_shared->free.empty()) {
            storage = std::move(m_shared->free.back());
            m_shared->free.pop_back();
        } else {
            // Only the count happens under the lock; the allocation itself runs after the lock is
            // released, so other threads are not blocked.
            m_shared->countAllocationLocked();
        }
    }
    if (!storage)
        storage = PixelBuffer::allocateStorage(m_width, m_height, m_format, false);
    // The callback holds a weak reference so that a buffer never keeps the pool's state alive; if
    // the lock fails, the returned storage is freed as it goes out of scope.
    std::weak_ptr<Shared> shared = m_shared;
    return std::make_shared<PixelBuffer>(m_width, m_height, m_format, std::move(storage),
                                         [shared](std::unique_ptr<PixelBuffer::Storage> returned) {
                                             auto pool = shared.lock();
                                             if (!pool)
                                                 return;
                                             std::lock_guard lock(pool->mutex);
                                             --pool->inUse;
                                             // Storage past maximumFree is dropped here and freed
                                             // as `returned` goes out of scope.
                                             if (pool->free.size() < pool->maximumFree)
                                                 pool->free.push_back(std::move(returned));
                                         });
}

void PixelBufferPool::prepare(size_t count, const std::function<bool()>& wanted)
{
    while (wanted()) {
        {
            // Buffers another preparation is making count too: two at once (the size set again meanwhile) never
            // make the pool's buffers twice over, each to be freed again once made.
            std::lock_guard lock(m_shared->mutex);
            const size_t kept = m_shared->free.size() + m_shared->preparing;
            // Example: count 4, one in use, two free, none preparing gives 3 < 4, so one more is
            // made.
            if (kept + m_shared->inUse >= count || kept >= m_shared->maximumFree)
                return;
            m_shared->countAllocationLocked();
            ++m_shared->preparing;
        }
        // Made outside the lock, which is why `preparing` reserves its place meanwhile.
        auto storage = PixelBuffer::allocateStorage(m_width, m_height, m_format, true);
        std::lock_guard lock(m_shared->mutex);
        --m_shared->preparing;
        // Returned buffers may have filled the list while this one was being made; it is then
        // freed and preparation stops.
        if (m_shared->free.size() >= m_shared->maximumFree)
            return;
        m_shared->free.push_back(std::move(storage));
    }
}

size_t PixelBufferPool::freeCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->free.size();
}

size_t PixelBufferPool::inUseCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->inUse;
}

size_t PixelBufferPool::allocationCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->allocations;
}

}
