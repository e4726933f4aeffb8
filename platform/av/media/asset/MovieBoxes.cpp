/*
 * Walks the box headers of a QuickTime / MPEG-4 file with pread on a descriptor, through a 64 KiB
 * window that readAt refills whenever a request falls outside it. readUnsigned and readType both
 * read through readAt, and children builds each box from them. Any short read sets m_failed; after
 * that, reads give zeros, writes are skipped and children stops. writeUnsigned writes in place and
 * patches the window, so later reads see the new bytes.
 */
#include "platform/av/media/asset/MovieBoxes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace av {

// Each header is a 4-byte size and then a 4-byte type. Size 1 means a 64-bit size follows and the
// contents start 16 bytes in; size 0 means the box runs to `to`. Example: with from 0 and to 100,
// a box declaring 120 bytes gives no box under EndsList, and one box ending at 100 under
// CutAtParent.
std::vector<MovieBox> MovieBoxes::children(uint64_t from, uint64_t to, Overrun overrun)
{
    std::vector<MovieBox> boxes;
    uint64_t position = from;
    while (position + 8 <= to) {
        uint64_t size = readUnsigned(position, 4);
        MovieBox box{readType(position + 4), position, position + 8, 0};
        if (size == 1) {
            size = readUnsigned(position + 8, 8);
            box.payload = position + 16;
        } else if (size == 0) {
            size = to - position;
        }
        // A size smaller than the header just read, or a read past the file's end, ends the list
        // instead of looping on it.
        if (size < box.payload - position || m_failed)
            break;
        if (size > to - position) {
            // A cut box still needs its whole header inside the parent.
            if (overrun == Overrun::EndsList || box.payload > to)
                break;
            size = to - position;
        }
        box.end = position + size;
        boxes.push_back(box);
        position = box.end;
    }
    return boxes;
}

void MovieBoxes::readAt(uint64_t at, int bytes, unsigned char* buffer)
{
    constexpr size_t windowBytes = 65536;
    if (m_failed)
        return;
    // Refills only when the requested bytes are not all inside the current window, and places the
    // new window at `at`.
    if (at < m_windowStart || at + uint64_t(bytes) > m_windowStart + m_window.size()) {
        m_window.resize(windowBytes);
        ssize_t read;
        do
            read = ::pread(m_descriptor, m_window.data(), windowBytes, off_t(at));
        while (read < 0 && errno == EINTR);
        // A failed or empty read leaves an empty window, so the copy below takes nothing and marks
        // the reader failed.
        m_window.resize(read > 0 ? size_t(read) : 0);
        m_windowStart = at;
    }
    const size_t offset = size_t(at - m_windowStart);
    const size_t taken = std::min(size_t(bytes), m_window.size() - offset);
    if (taken > 0)
        std::memcpy(buffer, m_window.data() + offset, taken);
    if (taken < size_t(bytes))
        m_failed = true;
}

uint64_t MovieBoxes::readUnsigned(uint64_t at, int bytes)
{
    unsigned char buffer[8] = {};
    readAt(at, bytes, buffer);
    uint64_t value = 0;
    // Big-endian: bytes 00 00 01 02 give 258, and any bytes a failed read left at zero add zeros.
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | buffer[i];
    return value;
}

void MovieBoxes::writeUnsigned(uint64_t at, int bytes, uint64_t value)
{
    unsigned char buffer[8];
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        buffer[i] = static_cast<unsigned char>(value & 0xff);
    if (m_failed)
        return;
    // A short or failed write fails the reader, but the window is still patched below.
    if (::pwrite(m_descriptor, buffer, size_t(bytes), off_t(at)) != ssize_t(bytes))
        m_failed = true;
    // What the window holds of the field is what the file now holds.
    for (int i = 0; i < bytes; ++i)
        if (at + uint64_t(i) >= m_windowStart && at + uint64_t(i) < m_windowStart + m_window.size())
            m_window[size_t(at + uint64_t(i) - m_windowStart)] = buffer[i];
}

std::string MovieBoxes::readType(uint64_t at)
{
    unsigned char type[4] = {};
    readAt(at, 4, type);
    return std::string(reinterpret_cast<const char*>(type), 4);
}

// Returns a copy of the first box of that type, in list order.
std::optional<MovieBox> findBox(const std::vector<MovieBox>& boxes, const std::string& type)
{
    auto found = std::find_if(boxes.begin(), boxes.end(), [&](const MovieBox& box) { return box.type == type; });
    return found == boxes.end() ? std::nullopt : std::optional<MovieBox>(*found);
}

}
