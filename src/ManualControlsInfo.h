#pragma once
#include <string>

// The manual panel's six slider values (the shutter as its slider position, not seconds), with a text form
// "%f,%f,%f,%f,%f,%f" in the order shutter, focus, ISO, bias, temperature, tint.
struct ManualControlsInfo {
    float shutterSpeed = 0;
    float focalDistance = 0;
    float iso = 0;
    float bias = 0;
    float temperature = 0;
    float tint = 0;

    std::string stringEncodedInfo() const;
    // Missing fields read as 0 and extra ones are ignored.
    static ManualControlsInfo manualControlObjectFromString(const std::string& text);
    std::string description() const;
    bool operator==(const ManualControlsInfo&) const = default;
};
