#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zlog {

namespace {
std::mutex s_mutex;   // guards s_sink and keeps lines whole
Sink s_sink;

const char* levelName(Level level)
{
    switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "?";
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Messages carry text from outside (a server's error, a user name, a file name): a line break or a terminal
// escape in one would start a line of its own or rewrite the screen, so every control character is written
// as an escape.
std::string escaped(std::string_view message)
{
    std::string out;
    out.reserve(message.size() + 8);
    for (unsigned char c : message) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (isControl(c)) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02X", c);
                out += code;
            } else {
                out += char(c);
            }
        }
    }
    return out;
}
}

void write(Level level, std::string_view message)
{
    std::string safe;
    if (std::any_of(message.begin(), message.end(), [](unsigned char c) { return isControl(c); })) {
        safe = escaped(message);
        message = safe;
    }
    std::lock_guard lock(s_mutex);
    if (s_sink) {
        s_sink(level, message);
        return;
    }
    std::fprintf(stderr, "zentrix %s: %.*s\n", levelName(level), int(message.size()), message.data());
}

Sink setSink(Sink sink)
{
    std::lock_guard lock(s_mutex);
    std::swap(s_sink, sink);
    return sink;
}

void assertionFailed(const char* file, int line, std::string_view description)
{
    write(Level::Error, concat("assertion failed at ", file, ":", line, ": ", description));
    std::abort();
}

void assertionFailedOrLog(const char* file, int line, std::string_view description)
{
#ifdef NDEBUG
    write(Level::Error, concat("assertion failed at ", file, ":", line, ": ", description));
#else
    assertionFailed(file, line, description);
#endif
}

}
