#pragma once
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

// A base preset at 50% of its saturation, untinted.
PresetRow saturation50Row(const std::string& base);
