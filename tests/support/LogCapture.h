/*
 * Redirects the process's log sink into a list of lines for as long as a LogCapture lives, and
 * puts the previous sink back on destruction. The sink and every reader take the same mutex, so
 * lines can be checked while other threads are still logging.
 */
#pragma once
#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Keeps the process's log lines, from every thread, while it lives (and off standard error).
class LogCapture {
public:
    LogCapture()
    {
        // The sink captures this, which is why copying and assignment are deleted: a copy would
        // leave the sink writing into the original.
        m_previous = zlog::setSink([this](zlog::Level, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~LogCapture() { zlog::setSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy taken under the lock, so the caller can iterate while logging goes on.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }
    bool containsLine(const std::string& line) const
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    bool containsPart(const std::string& part) const
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    // How many lines hold `part`: a message told once shows in one line.
    size_t linesHolding(const std::string& part) const
    {
        std::lock_guard lock(m_mutex);
        return size_t(std::count_if(m_lines.begin(), m_lines.end(),
                                    [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

private:
    zlog::Sink m_previous;
    mutable std::mutex m_mutex;   // guards m_lines
    std::vector<std::string> m_lines;
};
