/*
 * Backs the ring with an anonymous memory file whose pages are mapped twice in a row, so a pointer
 * at the head or the tail can run up to the whole length without wrapping. The producer calls head
 * and then produce; the consumer calls tail and then consume. Each of them moves only its own
 * index, modulo the length, and the atomic fill count links the two sides.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioByteRing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

Result<std::unique_ptr<LumioByteRing>> LumioByteRing::create(size_t length)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages, with at least one page: with 4096-byte pages, 81920 stays 81920,
    // 5000 becomes 8192 and 0 becomes 4096. MAP_FIXED needs page-aligned halves.
    length = std::max(page, (length + page - 1) / page * page);
    const int fd = memfd_create("LumioByteRing", MFD_CLOEXEC);
    if (fd < 0)
        return Error{std::string("byte ring: memfd_create failed: ") + std::strerror(errno)};
    auto fail = [&](const char* what) {
        Error error{std::string("byte ring: ") + what + " failed: " + std::strerror(errno)};
        close(fd);
        return error;
    };
    if (ftruncate(fd, off_t(length)) != 0)
        return fail("ftruncate");
    // Reserve twice the length, then map the same pages into both halves.
    void* reserved = mmap(nullptr, length * 2, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        return fail("mmap");
    auto* base = static_cast<uint8_t*>(reserved);
    if (mmap(base, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED
        || mmap(base + length, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
        // Unmapping the whole reservation also removes whichever half had already been mapped.
        munmap(reserved, length * 2);
        return fail("mmap");
    }
    // The two mappings keep the file alive after its descriptor is closed.
    close(fd);
    return std::unique_ptr<LumioByteRing>(new LumioByteRing(base, length));
}

LumioByteRing::~LumioByteRing() { munmap(m_memory, m_length * 2); }

uint8_t* LumioByteRing::head(size_t& available)
{
    available = freeSpace();
    return m_memory + m_head;
}

void LumioByteRing::produce(size_t bytes)
{
    m_head = (m_head + bytes) % m_length;
    m_fillCount.fetch_add(bytes);
}

const uint8_t* LumioByteRing::tail(size_t& available) const
{
    available = fillCount();
    return m_memory + m_tail;
}

void LumioByteRing::consume(size_t bytes)
{
    m_tail = (m_tail + bytes) % m_length;
    m_fillCount.fetch_sub(bytes);
}

void LumioByteRing::clear()
{
    size_t filled;
    tail(filled);
    consume(filled);
}
