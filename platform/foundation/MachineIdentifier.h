#pragma once
#include <string>

// The device's machine identifier, as the platform's "hw.machine" value and the machine field of uname give
// it ("iPhone15,2"): $ZENTRIX_MACHINE when set and not empty, else the host's own uname machine ("x86_64").
std::string machineIdentifier();
