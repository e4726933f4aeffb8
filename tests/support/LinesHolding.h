#pragma once
#include <cstddef>
#include <sstream>
#include <string>

// How many lines of `text` (a process's output) hold `part`: a message told once shows in one line.
inline size_t linesHolding(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}
