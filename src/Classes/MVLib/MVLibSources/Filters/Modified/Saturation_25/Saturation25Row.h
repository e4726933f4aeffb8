#pragma once
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

// A base preset at 25% of its saturation, untinted.
PresetRow saturation25Row(const std::string& base);
