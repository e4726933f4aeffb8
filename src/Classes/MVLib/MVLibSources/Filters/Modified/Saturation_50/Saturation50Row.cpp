/*
 * Returns the base preset's variant row at saturation 0.5 and tint code 0.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_50/Saturation50Row.h"

#include "src/Classes/MVLib/MVLibSources/Filters/Modified/VariantRow.h"

PresetRow saturation50Row(const std::string& base) { return variantRow(base, "Saturation50", 0.5f, 0); }
