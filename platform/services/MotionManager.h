#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Result.h"
#include "platform/services/DeviceMotion.h"

namespace services {

// The platform's motion manager for device motion, over MotionSimulation: samples at the update interval on
// the run loop's clock, handed to the given queue.
class MotionManager {
public:
    using Handler = std::function<void(const std::optional<DeviceMotion>&, const std::optional<Error>&)>;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isDeviceMotionAvailable() const;
    double deviceMotionUpdateInterval() const;
    void setDeviceMotionUpdateInterval(double seconds);
    bool isDeviceMotionActive() const;

    // Does nothing without device motion.
    void startDeviceMotionUpdates(dispatch::Queue& queue, Handler handler);
    // Updates that are only read through deviceMotion().
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    // The latest sample, none before updates started.
    std::optional<DeviceMotion> deviceMotion() const;

private:
    struct State;
    void start(dispatch::Queue::Dispatcher dispatcher, Handler handler);
    std::shared_ptr<State> m_state;
};

}
