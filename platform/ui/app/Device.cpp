#include "platform/ui/app/Device.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UUID.h"

namespace ui {

Device& Device::current()
{
    static Device device;
    return device;
}

Device::Device() { configure(DeviceModel::defaultModel()); }

void Device::configure(const DeviceModel& model)
{
    m_model = model;
    m_systemVersion = model.systemVersion;
    m_name.clear();
}

std::string Device::identifierForVendor() const
{
    const std::filesystem::path file = paths::library() / "Device" / "identifierForVendor";
    if (Result<std::vector<uint8_t>> kept = files::readFile(file, 36); kept && kept->size() == 36)
        return std::string(kept->begin(), kept->end());
    const std::string made = newUUIDString();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::vector<uint8_t> bytes(made.begin(), made.end());
    if (Result<void> written = files::writeAtomically(file, bytes); !written) {
        zlog::error("Vendor identifier not kept: ", written.error().message);
        return {};
    }
    return made;
}

int Device::systemMajorVersion() const
{
    try {
        return std::stoi(m_systemVersion);
    } catch (...) {
        return 0;
    }
}

void Device::setOrientation(DeviceOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification, this);
}

void Device::beginGeneratingDeviceOrientationNotifications() { ++m_orientationNotificationCount; }

void Device::endGeneratingDeviceOrientationNotifications()
{
    if (m_orientationNotificationCount > 0)
        --m_orientationNotificationCount;
}

}
