#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

// The least limit the test runs give each wait of the application's scripts ($ZENTRIX_WAIT_LIMIT, which
// cmake/run-script.sh and the tests that start the application set): on a machine loaded many times over, a state
// may take minutes to come.
inline constexpr double applicationWaitLimit = 600.0;

// How long a test waits in real time for something that is due to happen. It only guards against a hang, so it is
// never shorter than the application's own waits in the same runs: a wait on a loaded machine or under a sanitizer
// must never fail on time alone.
inline constexpr double hangLimit = applicationWaitLimit;
inline constexpr std::chrono::duration<double> hangLimitDuration{hangLimit};

// The least limit of the application's waits when a test starts it, and so the test's hang limit for it:
// $ZENTRIX_WAIT_LIMIT where this process's environment sets a longer one (the application inherits it), else the
// test runs' own.
inline double applicationWaitLimitHere()
{
    const char* set = std::getenv("ZENTRIX_WAIT_LIMIT");
    const double seconds = set ? std::strtod(set, nullptr) : 0;
    return std::isfinite(seconds) ? std::max(seconds, applicationWaitLimit) : applicationWaitLimit;
}
