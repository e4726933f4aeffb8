/*
 * One shared Device holds the configured model and the orientation. It posts an orientation-change
 * notification only on a real change, and only while notifications are being generated.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

Device& Device::current()
{
    // Built on the first call and kept for the whole process; C++ runs that first construction
    // once, even across threads.
    static Device device;
    return device;
}

Device::Device() { configure(DeviceModel::defaultModel()); }

void Device::configure(const DeviceModel& model)
{
    m_model = model;
    m_systemVersion = model.systemVersion;
}

int Device::systemMajorVersion() const
{
    try {
        // stoi reads the leading digits, so "17.2" gives 17; text with no leading number, or a
        // number too large for int, gives 0.
        return std::stoi(m_systemVersion);
    } catch (...) {
        return 0;
    }
}

void Device::setOrientation(DeviceOrientation orientation)
{
    // Setting the same orientation again posts nothing.
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification, this);
}

void Device::beginGeneratingDeviceOrientationNotifications() { ++m_orientationNotificationCount; }

void Device::endGeneratingDeviceOrientationNotifications()
{
    // Extra end calls stop at zero instead of going negative.
    if (m_orientationNotificationCount > 0)
        --m_orientationNotificationCount;
}

}
