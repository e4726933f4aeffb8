#pragma once
#include "platform/foundation/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };

// A phone or tablet the application can run on here: its machine identifier ("iPhone15,2"), what the device
// calls itself, and its screen in points and pixels per point.
struct DeviceModel {
    std::string machineIdentifier;
    std::string marketingName;   // "iPhone 14 Pro"
    std::string model;           // "iPhone" or "iPad"
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    Size screenSize;   // portrait, in points
    double scale = 2;
    std::string systemVersion = "17.5";

    static const std::vector<DeviceModel>& catalogue();
    static std::optional<DeviceModel> find(const std::string& machineIdentifier);
    // The model used unless one is chosen: a recent phone with three back cameras and a 48 MP sensor.
    static const DeviceModel& defaultModel();
    // Makes the main screen and the current device those of `model`.
    static void apply(const DeviceModel& model);
};

}
