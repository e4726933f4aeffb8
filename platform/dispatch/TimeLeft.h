#pragma once
#include <algorithm>
#include <chrono>

namespace dispatch {

// What is left of a limit of real time counted from the moment it is made, for waits one after another that share
// the limit. A limit below 0 (none) stays below 0.
class TimeLeft {
public:
    explicit TimeLeft(double limitSeconds) : m_limitSeconds(limitSeconds) {}

    double operator()() const
    {
        if (m_limitSeconds < 0)
            return -1.0;
        const std::chrono::duration<double> passed = std::chrono::steady_clock::now() - m_start;
        return std::max(0.0, m_limitSeconds - passed.count());
    }

private:
    const double m_limitSeconds;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}
