#pragma once
#include <optional>
#include <string>

// The model name the Settings screen chooses its camera texts and support mail by ("iPhone10,3" is
// "iPhone X"); none for a device newer than the table.
std::optional<std::string> settingsModelName(const std::string& machineIdentifier);
