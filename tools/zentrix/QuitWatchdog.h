#pragma once
#include <chrono>

// Ends the process when a quit overruns its allowance, in whatever state it is: the quit's own waits keep within
// the allowance, so this only ever ends a quit that something holds without a bound (a wait that never ends, a
// main thread that never comes back to its run loop to notice the signal). What is left then is finished at the
// next start, as after a kill.
namespace quitwatchdog {

// Starts the watching thread; a quit started by a signal ends with `signalStatus` when cut short.
void start(double allowanceSeconds, int signalStatus);
// The quit begins now. Async-signal-safe: a signal handler calls it.
void noteSignal();
// The quit begins now (unless it has already), and ends with `status` when cut short.
void noteQuit(int status);
// When the quit began, as the watching thread learnt it (at once): a signal's time, not the time the main thread
// came to notice it. Now, when no quit has begun.
std::chrono::steady_clock::time_point quitBegan();

}
