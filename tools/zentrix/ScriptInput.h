#pragma once
#include <cstddef>
#include <optional>
#include <string>

// A script read line by line as its writer sends it (`--script -`: a pipe, a terminal), with the application's
// main run loop running while the next line has not come, so that its timers, the camera's photos and a signal are
// answered whatever the writer does. Main thread.
class ScriptInput {
public:
    // The longest line kept: a longer one is cut there (the command it makes then fails as malformed).
    static constexpr size_t longestLine = size_t(1) << 20;

    explicit ScriptInput(int fd) : m_fd(fd) {}
    // The next line, without its end; none once the input has ended (or cannot be read) and every line is taken.
    std::optional<std::string> nextLine();

private:
    int m_fd;
    std::string m_buffer;   // read, not yet taken
    bool m_ended = false;
};
