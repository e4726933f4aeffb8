#pragma once
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Orientation.h"

#include <string>

namespace ui {

// Posted (object: the device) when the orientation changes while notifications are being generated.
inline constexpr const char* DeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The device the application runs on: what it is and how it is held. The orientation is set by whoever drives
// the simulation (tests, the script driver).
class Device {
public:
    static Device& current();

    UserInterfaceIdiom userInterfaceIdiom() const { return m_model.idiom; }
    bool isPad() const { return m_model.idiom == UserInterfaceIdiom::Pad; }
    // The name the user gave the device; the model's name until one is given.
    std::string name() const { return m_name.empty() ? m_model.marketingName : m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::string systemName() const { return "iOS"; }
    const std::string& systemVersion() const { return m_systemVersion; }
    // The system version's leading number ("17.5" gives 17).
    int systemMajorVersion() const;
    const std::string& model() const { return m_model.model; }
    const std::string& localizedModel() const { return m_model.model; }
    const std::string& machineIdentifier() const { return m_model.machineIdentifier; }
    // This installation's identifier for the application's maker: a UUID made on first use and kept under the
    // home; empty when it can be neither read nor kept.
    std::string identifierForVendor() const;

    DeviceOrientation orientation() const { return m_orientation; }
    void setOrientation(DeviceOrientation orientation);

    // Nested: notifications flow while at least one begin has not been ended.
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return m_orientationNotificationCount > 0; }

    void configure(const DeviceModel& model);
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }

private:
    Device();
    DeviceModel m_model;
    std::string m_systemVersion;
    std::string m_name;
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
    int m_orientationNotificationCount = 0;
};

}
