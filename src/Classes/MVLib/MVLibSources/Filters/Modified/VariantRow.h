#pragma once
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

// A variant preset's row: its class name is the base's followed by what it varies, so "MVColorFilter02" with
// "SepiaBlue" is "MVColorFilter02SepiaBlue".
inline PresetRow variantRow(const std::string& base, const char* suffix, float saturation, int32_t sepia)
{
    return {.className = base + suffix,
            .shape = PresetShape::Variant,
            .base = base,
            .saturation = saturation,
            .sepia = sepia};
}
