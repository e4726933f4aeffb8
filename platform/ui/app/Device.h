#pragma once
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Orientation.h"

#include <string>

namespace ui {

// Posted (object: the device) when the orientation changes while notifications are being generated.
inline constexpr const char* DeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The device the application runs on: what it is and how it is held. How it is held is set by whoever drives
// the simulation (tests, the script driver); the application may write another orientation over it, as the
// platform lets it, which stands only until the motion sensors next read.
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

    // How the device is held, or what the application wrote until the sensors read again.
    DeviceOrientation orientation() const { return m_orientation; }
    // The phone turned to `orientation` (the simulation's side): held so, and told at once.
    void setOrientation(DeviceOrientation orientation);
    // The application writing the orientation itself (the value under the platform's "orientation" key). The
    // sensors read right after, once notifications are generated, and tell how the device is held whatever was
    // written: a screen that was not listening while the phone turned hears how it is held once it listens.
    void writeOrientation(DeviceOrientation orientation);

    // Nested: notifications flow while at least one begin has not been ended.
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return m_orientationNotificationCount > 0; }

    void configure(const DeviceModel& model);
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }

private:
    Device();
    // Asks the sensors to read on the main queue, soon.
    void readSensorsSoon();
    // Replaces a written orientation with how the device is held, and tells it.
    void readSensors();
    DeviceModel m_model;
    std::string m_systemVersion;
    std::string m_name;
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
    DeviceOrientation m_held = DeviceOrientation::Portrait;
    bool m_written = false;   // m_orientation is the application's, not yet read over
    int m_orientationNotificationCount = 0;
};

}
