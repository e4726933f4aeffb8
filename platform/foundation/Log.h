#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

// The process's log: one line per event, to standard error unless a sink is set (tests capture it).
namespace zlog {

enum class Level { Debug, Info, Warning, Error };

void write(Level level, std::string_view message);

// Replaces where lines go; an empty function restores standard error. Returns the previous sink.
using Sink = std::function<void(Level, std::string_view)>;
Sink setSink(Sink sink);

template<typename... Args>
std::string concat(const Args&... args)
{
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

template<typename... Args>
void debug(const Args&... args)
{
    write(Level::Debug, concat(args...));
}
template<typename... Args>
void info(const Args&... args)
{
    write(Level::Info, concat(args...));
}
template<typename... Args>
void warning(const Args&... args)
{
    write(Level::Warning, concat(args...));
}
template<typename... Args>
void error(const Args&... args)
{
    write(Level::Error, concat(args...));
}

[[noreturn]] void assertionFailed(const char* file, int line, std::string_view description);

}

// An assertion that names where it failed; it logs and aborts in debug builds and only logs in release builds.
#define ZASSERT(condition, description)                                                                                \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            zlog::assertionFailedOrLog(__FILE__, __LINE__, description);                                               \
    } while (0)

namespace zlog {
void assertionFailedOrLog(const char* file, int line, std::string_view description);
}
