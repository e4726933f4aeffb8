/*
 * Returns the base preset's variant row at saturation 0.25 and tint code 0.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_25/Saturation25Row.h"

#include "src/Classes/MVLib/MVLibSources/Filters/Modified/VariantRow.h"

PresetRow saturation25Row(const std::string& base) { return variantRow(base, "Saturation25", 0.25f, 0); }
