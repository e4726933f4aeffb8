#pragma once
#include <string>

#include "platform/foundation/Geometry.h"

// What the capture device's settings check alike, shared by the device and the controllers it holds.
namespace av::capturedevice {

// Logs and throws the platform's exception for a setter's misuse.
[[noreturn]] void raise(const char* name, const std::string& reason);
bool isUnitPoint(Point p);

}
