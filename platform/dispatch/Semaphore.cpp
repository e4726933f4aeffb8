/*
 * A counting semaphore: signal adds one to the count and wakes one waiter; wait blocks until the
 * count is above zero, then takes one.
 */
#include "platform/dispatch/Dispatch.h"

#include <condition_variable>

namespace dispatch {

struct Semaphore::State {
    std::mutex mutex;   // guards value
    std::condition_variable signalled;
    long value;
};

Semaphore::Semaphore(long value) : m_state(std::make_unique<State>()) { m_state->value = value; }

Semaphore::~Semaphore() = default;

void Semaphore::signal()
{
    // Notified under the lock: the waiter may destroy the semaphore as soon as it wakes.
    std::lock_guard lock(m_state->mutex);
    ++m_state->value;
    m_state->signalled.notify_one();
}

bool Semaphore::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_state->mutex);
    auto available = [&] { return m_state->value > 0; };
    // A timeout below zero waits without limit; otherwise a timeout returns false with the count
    // untouched.
    if (timeoutSeconds < 0)
        m_state->signalled.wait(lock, available);
    else if (!m_state->signalled.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), available))
        return false;
    --m_state->value;
    return true;
}

}
