#pragma once
#include "platform/foundation/HomeLock.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Another process holding the home's lock as another copy of the application does, its number written in the lock
// file, until the test lets it go or kills it.
class OtherHomeHolder {
public:
    explicit OtherHomeHolder(const std::filesystem::path& home)
    {
        const std::string file = (home / HomeLock::fileName).string();
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exit: this process has other threads.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                ::_exit(1);
            char text[24];
            int length = 0;
            for (pid_t left = ::getpid(); left > 0; left /= 10)
                text[length++] = char('0' + left % 10);
            for (int i = 0; i < length / 2; ++i)
                std::swap(text[i], text[length - 1 - i]);
            text[length++] = '\n';
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, size_t(length), 0) != length)
                ::_exit(1);
            char held = 1;
            (void)!::write(ready[1], &held, 1);
            (void)!::read(release[0], &held, 1);   // returns once the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char held = 0;
        m_holds = m_pid > 0 && ::read(ready[0], &held, 1) == 1;
        ::close(ready[0]);
        m_release = release[1];
    }
    ~OtherHomeHolder() { end(SIGKILL); }

    bool holds() const { return m_holds; }
    pid_t pid() const { return m_pid; }
    // Lets go as a process ending in order does (0), or is killed by the signal.
    void end(int signal)
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_pid <= 0)
            return;
        if (signal != 0)
            ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};
