#pragma once
#include "platform/ui/app/Application.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <semaphore.h>

// Ends the process when a quit overruns its allowance, in whatever state it is: the quit's own waits keep within
// the allowance, so this only ever ends a quit that something holds without a bound (a wait that never ends, a
// main thread that never comes back to its run loop to notice the signal). What is left then is finished at the
// next start, as after a kill.
namespace quitwatchdog {

// How long after the quit began (its signal's arrival, or the quit's own start) the watchdog ends a process that has
// not ended by itself: the allowance, less a reserve for the end itself: the system's teardown of the process, and
// the watching thread and whoever waits for the process coming late to run on a loaded machine.
inline constexpr double endReserveSeconds = 1.5;
inline constexpr double allowanceSeconds = ui::Application::quitAllowance - endReserveSeconds;

// The line the process leaves on its standard error when the watchdog ends it.
inline constexpr char cutShortLine[] = "zentrix: the quit did not end in time; the process is ended as it stands\n";

// One watch over a quit. The process has one (below); a test drives its own with a clock and an end of its own.
class Watch {
public:
    struct Ending {
        // The time now; async-signal-safe, as a signal handler reads it.
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::steady_clock::duration)> sleep;   // lets this much time pass
        std::function<void(int status)> end;   // ends the process with this exit status (and does not return)
    };
    // A quit begun by a signal ends with `signalStatus` when cut short.
    Watch(double allowanceSeconds, int signalStatus, Ending ending);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The watching thread's work: waits for the quit to begin, lets what is left of the allowance pass (counted from
    // the quit's beginning, however late the thread wakes) and ends the process with the status of the quit.
    void watch();
    // The quit begins now. Async-signal-safe: a signal handler calls it.
    void noteSignal();
    // The quit begins now (unless it has already), and ends with `status` when cut short.
    void noteQuit(int status);
    // When the quit began, as its first note said: a signal's arrival, not the time the main thread came to notice
    // it. Now, when no quit has begun.
    std::chrono::steady_clock::time_point quitBegan() const;

private:
    // Notes the time, unless a quit began already, and wakes the watching thread. Async-signal-safe.
    void begin();

    const std::chrono::steady_clock::duration m_allowance;
    Ending m_ending;
    sem_t m_quitBegun;                  // posted by the signal handler or the quit: sem_post is async-signal-safe
    std::atomic<int> m_statusWhenCut;   // the exit status of a quit cut short
    // The quit's beginning; min() until it begins. Lock-free, so a signal handler may set it.
    std::atomic<std::chrono::steady_clock::time_point> m_beganAt{std::chrono::steady_clock::time_point::min()};
    static_assert(std::atomic<std::chrono::steady_clock::time_point>::is_always_lock_free);
};

// The watch the process starts (below), its clock, sleep and end given: it ends a quit held for good at the allowance
// less the end's reserve.
std::unique_ptr<Watch> makeProcessWatch(int signalStatus, Watch::Ending ending);
// The process's watch: starts its watching thread, which sleeps in real time and ends the process with
// `cutShortLine`. A quit started by a signal ends with `signalStatus` when cut short.
void start(int signalStatus);
// The process's watch's noteSignal, noteQuit and quitBegan (after start).
void noteSignal();
void noteQuit(int status);
std::chrono::steady_clock::time_point quitBegan();

}
