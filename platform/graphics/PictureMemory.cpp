/*
 * Keeps a few freed large picture blocks so that the next allocation of exactly the same size
 * reuses one instead of fresh zero-filled pages. allocate looks for a kept block of that size and
 * otherwise calls operator new. release puts blocks within the bounds into the cache, evicting the
 * oldest, and deletes the rest. Every cache access holds the one mutex in the shared Kept.
 */
#include "platform/graphics/PictureMemory.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace picturememory {

namespace {

struct Block {
    void* memory;
    size_t bytes;
};

struct Kept {
    std::mutex mutex;
    std::vector<Block> blocks;   // oldest first
    // Sum of the kept blocks' sizes, held against keptBytes.
    size_t bytes = 0;
};

Kept& kept()
{
    // Outlives every static picture; room for every kept block, so that keeping one never allocates.
    static Kept* shared = [] {
        auto* made = new Kept;
        made->blocks.reserve(keptBlocks);
        return made;
    }();
    return *shared;
}

}

void* allocate(size_t bytes)
{
    if (bytes >= smallestKeptBlock) {
        Kept& cache = kept();
        std::lock_guard lock(cache.mutex);
        // The search runs newest first, so the most recently freed block of that size is the one
        // reused.
        auto found = std::find_if(cache.blocks.rbegin(), cache.blocks.rend(),
                                  [&](const Block& block) { return block.bytes == bytes; });
        if (found != cache.blocks.rend()) {
            void* memory = found->memory;
            cache.bytes -= found->bytes;
            // std::next(found).base() is the forward iterator to the element that found points at.
            cache.blocks.erase(std::next(found).base());
            return memory;
        }
    }
    return ::operator new(bytes);
}

void release(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    // A block above keptBytes could never fit, so it is deleted at once.
    if (bytes >= smallestKeptBlock && bytes <= keptBytes) {
        Kept& cache = kept();
        std::vector<void*> freed;
        {
            std::lock_guard lock(cache.mutex);
            // The oldest make room: the newest size is the one the stream goes on with.
            while (!cache.blocks.empty() && (cache.blocks.size() >= keptBlocks || cache.bytes + bytes > keptBytes)) {
                freed.push_back(cache.blocks.front().memory);
                cache.bytes -= cache.blocks.front().bytes;
                cache.blocks.erase(cache.blocks.begin());
            }
            cache.blocks.push_back({block, bytes});
            cache.bytes += bytes;
        }
        // Evicted blocks are deleted after the lock is dropped, so other threads wait less.
        for (void* memory : freed)
            ::operator delete(memory);
        return;
    }
    ::operator delete(block);
}

size_t keptCount()
{
    Kept& cache = kept();
    std::lock_guard lock(cache.mutex);
    return cache.blocks.size();
}

}
