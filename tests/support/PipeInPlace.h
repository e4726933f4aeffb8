#pragma once
#include "tests/support/HangLimit.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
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

// Runs `read` on a thread of its own and answers whether it returned by itself within the hang limit. One that
// waits on `pipe` is then let go (a writer comes and leaves at once), so that the test fails where it would hang.
inline bool returnsWithoutWaiting(const std::filesystem::path& pipe, const std::function<void()>& read)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read();
        done = true;
    });
    const auto giveUpAt = std::chrono::steady_clock::now() + hangLimitDuration;
    while (!done && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
