#pragma once
#include <cstddef>

// Memory for whole pictures. Fresh memory of that size comes from the kernel page by page, each page zero-filled on
// its first touch: for a 12-megapixel picture some 48 MB of faults, which cost more than decoding it. A stream of
// pictures of one size (a movie made from photos, a burst) frees one and asks for the next: the last few freed
// blocks are kept and handed out again for the same size. At most `keptBlocks` blocks, `keptBytes` in all, are
// kept; smaller requests go to the allocator as usual. Thread-safe.
namespace picturememory {

inline constexpr size_t smallestKeptBlock = size_t(4) << 20;
inline constexpr size_t keptBlocks = 2;
inline constexpr size_t keptBytes = size_t(128) << 20;

// Uninitialised memory of `bytes`, aligned as operator new aligns; never null (throws std::bad_alloc as new does).
void* allocate(size_t bytes);
// Gives back a block from allocate, with the same size.
void release(void* block, size_t bytes) noexcept;
// Blocks kept for reuse now.
size_t keptCount();

}
