/*
 * Samples the simulated attitude on a repeating timer and derives gravity from it. It keeps the
 * newest sample for deviceMotion() and, when started with a queue, posts each sample to the
 * handler there. Interval, timer and sample live in one shared State under one mutex. The timer
 * callback holds that State only weakly, so ticks after the manager is destroyed do nothing.
 */
#include "platform/services/MotionManager.h"

#include "platform/services/MotionSimulation.h"

#include <algorithm>

namespace services {

struct MotionManager::State {
    std::mutex mutex;   // guards everything below
    double interval = 0.01;
    std::shared_ptr<dispatch::Timer> timer;
    std::optional<DeviceMotion> latest;
};

MotionManager::MotionManager() : m_state(std::make_shared<State>()) {}

MotionManager::~MotionManager() { stopDeviceMotionUpdates(); }

bool MotionManager::isDeviceMotionAvailable() const { return MotionSimulation::instance().isDeviceMotionAvailable(); }

double MotionManager::deviceMotionUpdateInterval() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->interval;
}

void MotionManager::setDeviceMotionUpdateInterval(double seconds)
{
    std::lock_guard lock(m_state->mutex);
    // Floors the interval at a millisecond: 0 or a negative value becomes 0.001. The timer is
    // scheduled with the interval read at start, so a change applies at the next start.
    m_state->interval = std::max(0.001, seconds);
}

bool MotionManager::isDeviceMotionActive() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->timer != nullptr;
}

void MotionManager::startDeviceMotionUpdates(dispatch::Queue& queue, Handler handler)
{
    start(queue.dispatcher(), std::move(handler));
}

void MotionManager::startDeviceMotionUpdates() { start({}, {}); }

void MotionManager::start(dispatch::Queue::Dispatcher dispatcher, Handler handler)
{
    if (!isDeviceMotionAvailable())
        return;
    // Stopping first makes a second start replace the running timer instead of adding one. It runs
    // before the lock because it takes the same non-recursive mutex.
    stopDeviceMotionUpdates();
    std::weak_ptr<State> weak = m_state;
    std::lock_guard lock(m_state->mutex);
    m_state->timer = dispatch::Timer::scheduled(m_state->interval, true, [weak, dispatcher, handler](dispatch::Timer&) {
        auto state = weak.lock();
        if (!state)
            return;
        DeviceMotion motion;
        motion.attitude = MotionSimulation::instance().attitude();
        motion.gravity = gravityForAttitude(motion.attitude);
        motion.timestamp = dispatch::RunLoop::main().now();
        {
            std::lock_guard lock(state->mutex);
            state->latest = motion;
        }
        if (dispatcher && handler)
            dispatcher([handler, motion] { handler(motion, std::nullopt); });
    });
}

void MotionManager::stopDeviceMotionUpdates()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->timer) {
        m_state->timer->invalidate();
        m_state->timer.reset();
    }
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->latest;
}

}
