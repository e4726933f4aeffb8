/*
 * Takes the device's configuration lock and gives it back in the destructor; a moved-from holder
 * has a null device and unlocks nothing.
 */
#include "platform/av/capture/device/DeviceConfiguration.h"

#include "platform/av/capture/device/CaptureDevice.h"

namespace av {

Result<DeviceConfiguration> DeviceConfiguration::lock(CaptureDevice& device)
{
    if (Result<void> locked = device.lockForConfiguration(); !locked)
        return locked.error();
    return DeviceConfiguration(device);
}

DeviceConfiguration::~DeviceConfiguration()
{
    if (m_device)
        m_device->unlockForConfiguration();
}

}
