#pragma once
#include "tests/support/HangLimit.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// A named pipe put in a stored file's place, as a person or another program may leave one: a reader that opens it
// as a file waits for a writer that never comes.
namespace pipeinplace {

inline bool make(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// The thread is plainly waiting on `pipe`: asleep in its open for want of a writer (where only a named pipe's open
// waits), or reading a pipe while the process holds `pipe` open. Where the system does not say where a thread
// sleeps, nothing is known, and only the hang limit ends the wait.
inline bool waitsOnPipe(pid_t thread, const std::filesystem::path& pipe)
{
    std::ifstream sleeping("/proc/self/task/" + std::to_string(thread) + "/wchan");
    std::string where;
    std::getline(sleeping, where);
    if (where == "wait_for_partner")
        return true;
    if (where.find("pipe_read") == std::string::npos && where.find("pipe_wait") == std::string::npos)
        return false;
    std::error_code error;
    for (const auto& open : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;   // a descriptor closed meanwhile
        if (std::filesystem::read_symlink(open.path(), unreadable) == pipe)
            return true;
    }
    return false;
}

// Runs `read` on a thread of its own and answers whether it returned by itself: false as soon as it waits on `pipe`,
// or, where that cannot be seen, once the hang limit has passed. One that waits is then let go (a writer comes and
// leaves at once), so that the test fails where it would hang.
inline bool returnsWithoutWaiting(const std::filesystem::path& pipe, const std::function<void()>& read)
{
    std::atomic<bool> done{false};
    std::atomic<pid_t> readerThread{0};
    std::thread reader([&] {
        readerThread = pid_t(::syscall(SYS_gettid));
        read();
        done = true;
    });
    const auto giveUpAt = std::chrono::steady_clock::now() + hangLimitDuration;
    while (!done && std::chrono::steady_clock::now() < giveUpAt) {
        if (const pid_t thread = readerThread; thread != 0 && waitsOnPipe(thread, pipe))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool returned = done;
    while (!done) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    return returned;
}

}
