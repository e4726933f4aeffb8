/*
 * Splits the script's input into lines, running the main run loop between reads so the application
 * goes on while the writer is silent.
 */
#include "tools/zentrix/ScriptInput.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <utility>

std::optional<std::string> ScriptInput::nextLine()
{
    for (;;) {
        // A line ends at '\n', which is dropped; with no newline among longestLine buffered bytes,
        // the first longestLine bytes become the line and the rest waits for the next call.
        if (const size_t end = m_buffer.find('\n'); end != std::string::npos || m_buffer.size() >= longestLine) {
            const size_t length = end == std::string::npos ? longestLine : end;
            std::string line = m_buffer.substr(0, length);
            m_buffer.erase(0, end == std::string::npos ? length : length + 1);
            return line;
        }
        if (m_ended) {
            if (m_buffer.empty())
                return std::nullopt;
            return std::exchange(m_buffer, {});   // the last line, without its end
        }
        // Only a read that will not block is made: until then the application runs.
        const int fd = m_fd;
        // poll with a zero timeout only reports. A nonzero result (data, a hangup or a poll error)
        // ends the run so the read below returns data, end of input or an error.
        dispatch::RunLoop::main().runUntil(
            [fd] {
                pollfd readable{fd, POLLIN, 0};
                return ::poll(&readable, 1, 0) != 0;
            },
            -1);
        char bytes[4096];
        const ssize_t count = ::read(m_fd, bytes, sizeof bytes);
        if (count > 0) {
            m_buffer.append(bytes, size_t(count));
        } else if (count == 0) {
            m_ended = true;
        } else if (errno != EINTR && errno != EAGAIN) {
            zlog::error("the script's input cannot be read: ", std::strerror(errno));
            m_ended = true;
        }
    }
}
