#include "platform/foundation/Log.h"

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
}

void write(Level level, std::string_view message)
{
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
