#pragma once
#include <string>
#include <vector>

#include "platform/av/capture/device/CameraDescription.h"

namespace av {

// The simulated phones, keyed by machine identifier: every identifier of the device-class table, from
// "iPhone1,2" to "iPhone17,2", with the iPods and iPads, every tablet the screens are laid out for (the 2018 iPad
// and the 2021 iPad Pros), and "FrontOnly1,1", a made-up phone with a front camera and no back one. Any other
// identifier (a host's "x86_64") is an unknown model with one plain 12-megapixel back camera.
class DeviceCatalogue {
public:
    static PhoneModel model(const std::string& machineIdentifier);
    static std::vector<std::string> knownMachineIdentifiers();
};

}
