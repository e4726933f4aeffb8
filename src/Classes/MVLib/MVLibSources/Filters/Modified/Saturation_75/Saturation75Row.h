#pragma once
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

// A base preset at 75% of its saturation, untinted.
PresetRow saturation75Row(const std::string& base);
