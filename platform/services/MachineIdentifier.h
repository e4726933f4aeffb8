#pragma once
#include <string>

// The device's machine identifier ("iPhone15,2"): $ZENTRIX_MACHINE, else the machine field of uname (which
// names no phone, so lookups by identifier fall to their unknown case).
std::string machineIdentifier();
