#pragma once
#include <string>

// The device class of a machine identifier: the number from 1 to 58 by which the capture side chooses its
// per-device defaults (default resolution, Turbo sizes, ProRAW, bottom-bar spacing); 0 for an identifier the
// table does not know. Class 27 is never given.
int deviceClassForMachine(const std::string& machineIdentifier);
