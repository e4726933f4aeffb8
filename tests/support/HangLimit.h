#pragma once
#include <chrono>

// How long a test waits in real time for something that is due to happen. It only guards against a hang, so it
// is as generous as the run loop's own default: a wait on a loaded machine or under a sanitizer must never fail
// on time alone.
inline constexpr double hangLimit = 120.0;
inline constexpr std::chrono::duration<double> hangLimitDuration{hangLimit};
