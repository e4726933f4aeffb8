/*
 * Keeps one process-wide simulated device (its availability and attitude) behind a mutex, and
 * turns an attitude into the gravity vector the motion manager reports.
 */
#include "platform/services/MotionSimulation.h"

#include <algorithm>
#include <cmath>

namespace services {

// Only roll and pitch are read. Roll 0 with pitch π/2 gives {0, -1, 0}; roll π/2 with pitch 0
// gives {1, 0, 0}; both at 0 give {0, 0, -1}.
Vector3 gravityForAttitude(const Attitude& attitude)
{
    const double sr = std::sin(attitude.roll), cr = std::cos(attitude.roll);
    const double sp = std::sin(attitude.pitch), cp = std::cos(attitude.pitch);
    return {sr * cp, -sp, -cr * cp};
}

MotionSimulation& MotionSimulation::instance()
{
    static MotionSimulation simulation;
    return simulation;
}

bool MotionSimulation::isDeviceMotionAvailable()
{
    std::lock_guard lock(m_mutex);
    return m_available;
}

void MotionSimulation::setDeviceMotionAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

Attitude MotionSimulation::attitude()
{
    std::lock_guard lock(m_mutex);
    return m_attitude;
}

void MotionSimulation::setAttitude(const Attitude& attitude)
{
    std::lock_guard lock(m_mutex);
    m_attitude = attitude;
}

void MotionSimulation::reset()
{
    std::lock_guard lock(m_mutex);
    m_available = true;
    // Puts back the values the members start with.
    m_attitude = {0, M_PI / 2, 0};
}

}
