#pragma once
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

// A base preset tinted blue or brown, each tint with a saturation the base chooses for it.
PresetRow sepiaBlueRow(const std::string& base, float saturation);
PresetRow sepiaBrownRow(const std::string& base, float saturation);
