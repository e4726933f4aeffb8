#pragma once
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

// A base preset fully desaturated, untinted.
PresetRow saturation0Row(const std::string& base);
