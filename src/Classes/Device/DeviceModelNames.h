#pragma once
#include <string>

// The model name the support mail gives for a machine identifier ("iPhone7,2" is "iPhone6"); an identifier the
// table does not know stands for itself.
std::string deviceModelName(const std::string& machineIdentifier);
