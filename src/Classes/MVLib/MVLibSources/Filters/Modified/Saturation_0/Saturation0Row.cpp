/*
 * Returns the base preset's variant row at saturation 0 and tint code 0.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_0/Saturation0Row.h"

#include "src/Classes/MVLib/MVLibSources/Filters/Modified/VariantRow.h"

PresetRow saturation0Row(const std::string& base) { return variantRow(base, "Saturation0", 0.0f, 0); }
