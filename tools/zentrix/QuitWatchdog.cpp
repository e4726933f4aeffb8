#include "tools/zentrix/QuitWatchdog.h"

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace quitwatchdog {

Watch::Watch(double allowanceSeconds, int signalStatus, Ending ending)
    : m_allowanceSeconds(allowanceSeconds), m_ending(std::move(ending)), m_statusWhenCut(signalStatus)
{
    sem_init(&m_quitBegun, 0, 0);
}

Watch::~Watch() { sem_destroy(&m_quitBegun); }

void Watch::watch()
{
    while (sem_wait(&m_quitBegun) != 0) {}
    m_beganAt = std::chrono::steady_clock::now();
    m_begun = true;
    m_ending.sleep(std::chrono::duration<double>(m_allowanceSeconds));
    m_ending.end(m_statusWhenCut.load());
}

void Watch::noteSignal() { sem_post(&m_quitBegun); }

void Watch::noteQuit(int status)
{
    m_statusWhenCut = status;
    sem_post(&m_quitBegun);
}

std::chrono::steady_clock::time_point Watch::quitBegan() const
{
    // The watching thread wakes at once; a quit noticed before it has run still counts from about now.
    return m_begun ? m_beganAt.load() : std::chrono::steady_clock::now();
}

namespace {

// Made once and never destroyed: its thread and the signal handler use it until the process ends.
Watch* processWatch = nullptr;

}

void start(int signalStatus)
{
    processWatch = new Watch(allowanceSeconds, signalStatus,
                             {.sleep = [](std::chrono::duration<double> time) { std::this_thread::sleep_for(time); },
                              .end =
                                  [](int status) {
                                      (void)!::write(STDERR_FILENO, cutShortLine, sizeof cutShortLine - 1);
                                      std::_Exit(status);
                                  }});
    std::thread([] { processWatch->watch(); }).detach();
}

void noteSignal()
{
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
