#include "tools/zentrix/QuitWatchdog.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace quitwatchdog {

namespace {

sem_t quitBegun;                     // posted by the signal handler or the quit: sem_post is async-signal-safe
std::atomic<int> statusWhenCut{0};   // the exit status of a quit cut short
std::atomic<bool> begun{false};
std::atomic<std::chrono::steady_clock::time_point> beganAt{};

}

void start(double allowanceSeconds, int signalStatus)
{
    sem_init(&quitBegun, 0, 0);
    statusWhenCut = signalStatus;
    std::thread([allowanceSeconds] {
        while (sem_wait(&quitBegun) != 0) {}
        beganAt = std::chrono::steady_clock::now();
        begun = true;
        std::this_thread::sleep_for(std::chrono::duration<double>(allowanceSeconds));
        static const char message[] = "zentrix: the quit did not end in time; the process is ended as it stands\n";
        (void)!::write(STDERR_FILENO, message, sizeof message - 1);
        std::_Exit(statusWhenCut.load());
    }).detach();
}

void noteSignal() { sem_post(&quitBegun); }

std::chrono::steady_clock::time_point quitBegan()
{
    // The watching thread wakes at once; a quit noticed before it has run still counts from about now.
    return begun ? beganAt.load() : std::chrono::steady_clock::now();
}

void noteQuit(int status)
{
    statusWhenCut = status;
    sem_post(&quitBegun);
}

}
