/*
 * Times a piece of work on the steady clock and reduces repeated timings to their median.
 */
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The real time `work` takes, in seconds.
inline double secondsOf(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Takes the upper middle for an even count: {1, 2, 3, 4} gives 3. `values` must not be empty.
    return values[values.size() / 2];
}
