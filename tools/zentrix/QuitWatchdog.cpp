/*
 * Ends a process whose quit takes too long. A detached thread sleeps on a semaphore until a signal
 * handler or the quit itself notes the beginning. It then sleeps whatever remains of the
 * allowance, counted from the first recorded start time, and ends the process with the status in
 * force then. The process watch is made once by `start`, its clock, sleep and end fixed to real
 * time and `_Exit`. The free functions do nothing before that.
 */
#include "tools/zentrix/QuitWatchdog.h"

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace quitwatchdog {

Watch::Watch(double allowanceSeconds, int signalStatus, Ending ending)
    : m_allowance(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(allowanceSeconds))),
      m_ending(std::move(ending)),
      m_statusWhenCut(signalStatus)
{
    // Not shared between processes, starting at 0, so the first wait blocks until a quit is noted.
    sem_init(&m_quitBegun, 0, 0);
}

Watch::~Watch() { sem_destroy(&m_quitBegun); }

void Watch::watch()
{
    // Retried while the wait fails, for instance when a signal interrupts it.
    while (sem_wait(&m_quitBegun) != 0) {}
    // From the quit's beginning, not from this wake, which comes late on a loaded machine.
    const std::chrono::steady_clock::duration left = m_beganAt.load() + m_allowance - m_ending.now();
    if (left > std::chrono::steady_clock::duration::zero())
        m_ending.sleep(left);
    // The status is read only now, so a noteQuit made during the sleep still sets it.
    m_ending.end(m_statusWhenCut.load());
}

void Watch::begin()
{
    std::chrono::steady_clock::time_point notBegun = std::chrono::steady_clock::time_point::min();
    // Set only while still min(), so the first note's time wins. Every note still posts, but
    // `watch` waits only once.
    m_beganAt.compare_exchange_strong(notBegun, m_ending.now());
    sem_post(&m_quitBegun);
}

void Watch::noteSignal() { begin(); }

void Watch::noteQuit(int status)
{
    // Stored before beginning, so even a quit begun by a signal ends with this status when cut
    // short.
    m_statusWhenCut = status;
    begin();
}

std::chrono::steady_clock::time_point Watch::quitBegan() const
{
    const std::chrono::steady_clock::time_point began = m_beganAt.load();
    // While no quit has begun, the answer is the current time.
    return began == std::chrono::steady_clock::time_point::min() ? m_ending.now() : began;
}

namespace {

// Made once and never destroyed: its thread and the signal handler use it until the process ends.
Watch* processWatch = nullptr;

}

std::unique_ptr<Watch> makeProcessWatch(int signalStatus, Watch::Ending ending)
{
    return std::make_unique<Watch>(allowanceSeconds, signalStatus, std::move(ending));
}

void start(int signalStatus)
{
    // Released and never deleted, so the detached thread and signal handlers can use it until the
    // process ends.
    processWatch =
        makeProcessWatch(signalStatus,
                         {.now = [] { return std::chrono::steady_clock::now(); },
                          .sleep = [](std::chrono::steady_clock::duration time) { std::this_thread::sleep_for(time); },
                          .end =
                              [](int status) {
                                  (void)!::write(STDERR_FILENO, cutShortLine, sizeof cutShortLine - 1);
                                  // `_Exit` skips atexit handlers and destructors, ending the
                                  // process as it stands.
                                  std::_Exit(status);
                              }})
            .release();
    std::thread([] { processWatch->watch(); }).detach();
}

void noteSignal()
{
    // Before `start`, a note does nothing and `quitBegan` below returns the current time.
    if (processWatch)
        processWatch->noteSignal();
}

void noteQuit(int status)
{
    if (processWatch)
        processWatch->noteQuit(status);
}

std::chrono::steady_clock::time_point quitBegan()
{
    return processWatch ? processWatch->quitBegan() : std::chrono::steady_clock::now();
}

}
