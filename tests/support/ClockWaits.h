#pragma once
#include "platform/dispatch/Dispatch.h"
#include "tests/support/HangLimit.h"

#include <functional>

// Runs the main run loop until `done` holds, for states that need both clocks: the run loop's manual clock moves
// `clockStep` seconds at a time, and between steps the loop serves the main queue for up to `realSlice` seconds
// of real time while other threads (the camera, coders, the stores) do their part. However many steps that
// takes, it gives up only past the hang limit of real time, and answers whether `done` holds.
inline bool runClockUntil(const std::function<bool()>& done, double clockStep = 0.05, double realSlice = 0.05)
{
    return dispatch::RunLoop::main().runClockUntil(done, hangLimit, clockStep, realSlice);
}
