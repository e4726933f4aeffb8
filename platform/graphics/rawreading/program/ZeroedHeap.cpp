// The raw reader's heap hands out every block as zeros, so that whatever LibRaw reads of memory it never set is the
// same at every start and the same bytes develop into the same picture. Defined in the program itself, these take the
// place of glibc's for LibRaw, the C++ runtime and OpenMP alike; each forwards to glibc's allocator, whose calloc
// clears only what needs it: a block taken from memory the kernel has just mapped is zeros already, and is neither
// written nor faulted in. The mapping threshold is fixed (glibc raises it otherwise as large blocks are freed), so that
// every large block is such a fresh mapping. The sanitizers' builds leave the heap to the sanitizer, which fills it
// (main.cpp).
#include "platform/graphics/rawreading/program/Sanitizers.h"

#ifndef ZENTRIX_RAW_READER_SANITIZED

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

extern "C" {
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t bytes);
void* __libc_valloc(size_t bytes);
void* __libc_pvalloc(size_t bytes);
}

namespace {

// Blocks of this size and more are mappings of their own, fresh from the kernel (glibc's first threshold).
constexpr int kMappedFrom = 128 * 1024;

// A block an aligned allocation made, cleared whole: glibc's aligned allocations never clear.
void* cleared(void* block)
{
    if (block)
        std::memset(block, 0, malloc_usable_size(block));
    return block;
}

[[gnu::constructor]] void fixMappingThreshold() { ::mallopt(M_MMAP_THRESHOLD, kMappedFrom); }

}

extern "C" {

void* malloc(size_t bytes) noexcept { return __libc_calloc(1, bytes); }

void* calloc(size_t count, size_t bytes) noexcept { return __libc_calloc(count, bytes); }

void free(void* block) noexcept { __libc_free(block); }

// What a block grows by is cleared: glibc's realloc copies what the block held and leaves the rest as it found it.
void* realloc(void* block, size_t bytes) noexcept
{
    if (!block)
        return __libc_calloc(1, bytes);
    const size_t before = malloc_usable_size(block);
    void* moved = __libc_realloc(block, bytes);
    if (moved) {
        const size_t after = malloc_usable_size(moved);
        if (after > before)
            std::memset(static_cast<char*>(moved) + before, 0, after - before);
    }
    return moved;
}

// glibc's own calls its realloc without passing through the one above.
void* reallocarray(void* block, size_t count, size_t bytes) noexcept
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, bytes, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, total);
}

void* memalign(size_t alignment, size_t bytes) noexcept { return cleared(__libc_memalign(alignment, bytes)); }

void* aligned_alloc(size_t alignment, size_t bytes) noexcept { return cleared(__libc_memalign(alignment, bytes)); }

int posix_memalign(void** block, size_t alignment, size_t bytes) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    void* made = cleared(__libc_memalign(alignment, bytes));
    if (!made)
        return ENOMEM;
    *block = made;
    return 0;
}

void* valloc(size_t bytes) noexcept { return cleared(__libc_valloc(bytes)); }

void* pvalloc(size_t bytes) noexcept { return cleared(__libc_pvalloc(bytes)); }
}

#endif
