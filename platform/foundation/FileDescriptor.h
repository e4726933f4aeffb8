/*
 * Owns one descriptor, with -1 meaning none. It closes the descriptor when destroyed or
 * overwritten by a move, and a move or release leaves the source at -1, so each descriptor is
 * closed once.
 */
#pragma once
#include <unistd.h>
#include <utility>

namespace files {

// An open file descriptor of its own, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        // Without this guard a self-move would close the descriptor and then keep its stale
        // number.
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

}
