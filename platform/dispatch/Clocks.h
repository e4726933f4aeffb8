/*
 * Two Clock implementations that give time in seconds as a double: one follows the monotonic
 * steady clock, the other moves only when set.
 */
#pragma once
#include "platform/dispatch/Dispatch.h"

#include <chrono>

// The two clocks the main run loop switches between.
namespace dispatch {

class RealClock final : public Clock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    double now() const override { return m_time; }
    void set(double time) { m_time = time; }

private:
    // Reads zero until the first call to set.
    double m_time = 0;
};

}
