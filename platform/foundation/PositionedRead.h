#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

// Reading a file at an offset without moving its position, so readers sharing a descriptor never disturb one another.
// Header-only: the raw reader's own process links nothing of the platform's.
namespace files {

// Up to `count` bytes at `offset` of the open `fd`; how many there were (fewer at the end of the file or on an error).
inline size_t readAt(int fd, uint64_t offset, void* into, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, static_cast<char*>(into) + got, count - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

}
