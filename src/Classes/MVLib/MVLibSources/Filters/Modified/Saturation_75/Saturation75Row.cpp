/*
 * Returns the base preset's variant row at saturation 0.75 and tint code 0.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_75/Saturation75Row.h"

#include "src/Classes/MVLib/MVLibSources/Filters/Modified/VariantRow.h"

PresetRow saturation75Row(const std::string& base) { return variantRow(base, "Saturation75", 0.75f, 0); }
