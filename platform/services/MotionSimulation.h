#pragma once
#include <mutex>

#include "platform/services/DeviceMotion.h"

namespace services {

// How the simulated phone is held: upright in portrait unless a test turns it.
class MotionSimulation {
public:
    static MotionSimulation& instance();

    bool isDeviceMotionAvailable();
    void setDeviceMotionAvailable(bool available);
    Attitude attitude();
    void setAttitude(const Attitude& attitude);
    void reset();

private:
    MotionSimulation() = default;
    std::mutex m_mutex;   // guards the two below
    bool m_available = true;
    Attitude m_attitude{0, 1.5707963267948966, 0};
};

}
