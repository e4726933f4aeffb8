#pragma once
#include "platform/foundation/Result.h"

namespace av {

class CaptureDevice;

// A configuration lock that cannot be left held: the device is unlocked when the holder goes, also when a
// change made under it throws. Move-only; the device must outlive it.
//
//     auto configuration = DeviceConfiguration::lock(*camera);
//     if (!configuration) {
//         zlog::error("Torch not switched: ", configuration.error().message);
//         return;
//     }
//     camera->setTorchMode(mode);   // unlocked at the end of the scope
class DeviceConfiguration {
public:
    // The device locked for configuration, or why the lock was refused.
    static Result<DeviceConfiguration> lock(CaptureDevice& device);

    DeviceConfiguration(DeviceConfiguration&& other) noexcept : m_device(other.m_device) { other.m_device = nullptr; }
    DeviceConfiguration& operator=(DeviceConfiguration&&) = delete;
    ~DeviceConfiguration();

private:
    explicit DeviceConfiguration(CaptureDevice& device) : m_device(&device) {}
    CaptureDevice* m_device;
};

}
