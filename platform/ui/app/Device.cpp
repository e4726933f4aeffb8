/*
 * Keeps the simulated device's identity and orientation in one process-wide instance. configure
 * takes a model's system version and drops any name the user gave, and identifierForVendor reads a
 * 36-character UUID file under the library folder, or makes and writes one. Orientation has two
 * sources: setOrientation records how the device is held and posts at once, while writeOrientation
 * lets the application put its own value in front until readSensors, queued on the main queue
 * while notifications are generated, restores the held value and posts. Begin and end calls are
 * counted so they can nest.
 */
#include "platform/ui/app/Device.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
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
    // With the name cleared, name() falls back to the new model's marketing name.
    m_name.clear();
}

std::string Device::identifierForVendor() const
{
    const std::filesystem::path file = paths::library() / "Device" / "identifierForVendor";
    // A kept value counts only when exactly 36 bytes come back; anything else is replaced by a
    // fresh UUID.
    if (Result<std::vector<uint8_t>> kept = files::readFile(file, 36); kept && kept->size() == 36)
        return std::string(kept->begin(), kept->end());
    const std::string made = newUUIDString();
    (void)beneath::makeOwnFolder(file.parent_path());   // a folder that cannot be made fails the write
    const std::vector<uint8_t> bytes(made.begin(), made.end());
    if (Result<void> written = files::writeAtomically(file, bytes); !written) {
        zlog::error("Vendor identifier not kept: ", written.error().message);
        // Nothing is kept on a failed write, so each later call makes a different identifier until
        // a write succeeds.
        return {};
    }
    return made;
}

int Device::systemMajorVersion() const
{
    try {
        // stoi reads the leading digits and stops at the dot, so "17.5" gives 17; a version with
        // no leading number throws and gives 0.
        return std::stoi(m_systemVersion);
    } catch (...) {
        return 0;
    }
}

void Device::setOrientation(DeviceOrientation orientation)
{
    m_held = orientation;
    // A pending written value is dropped even when the orientation is unchanged, so a queued
    // readSensors then does nothing.
    m_written = false;
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification, this);
}

void Device::writeOrientation(DeviceOrientation orientation)
{
    m_orientation = orientation;
    m_written = true;
    if (isGeneratingDeviceOrientationNotifications())
        readSensorsSoon();
}

void Device::readSensorsSoon()
{
    // The read runs on a later main-queue turn, so code running before then still sees the written
    // value.
    dispatch::mainQueue().async([this] { readSensors(); });
}

void Device::readSensors()
{
    // Nothing to do when setOrientation already replaced the written value, or when notifications
    // stopped before the queued read ran.
    if (!m_written || !isGeneratingDeviceOrientationNotifications())
        return;
    m_written = false;
    m_orientation = m_held;
    // Posts even when the held value equals the written one: writing LandscapeLeft while held
    // Portrait ends with Portrait restored and a post.
    NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification, this);
}

void Device::beginGeneratingDeviceOrientationNotifications()
{
    // Only the first begin (count 0 to 1) reads a pending written value; nested begins do not.
    if (m_orientationNotificationCount++ == 0 && m_written)
        readSensorsSoon();
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    // Extra ends are ignored, so the count never goes below zero.
    if (m_orientationNotificationCount > 0)
        --m_orientationNotificationCount;
}

}
