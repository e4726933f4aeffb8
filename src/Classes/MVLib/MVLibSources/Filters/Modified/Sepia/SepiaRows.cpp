#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Sepia/SepiaRows.h"

#include "src/Classes/MVLib/MVLibSources/Filters/Modified/VariantRow.h"

// The tint codes the variant filter reads: 1 brown, 2 blue.
PresetRow sepiaBlueRow(const std::string& base, float saturation)
{
    return variantRow(base, "SepiaBlue", saturation, 2);
}

PresetRow sepiaBrownRow(const std::string& base, float saturation)
{
    return variantRow(base, "SepiaBrown", saturation, 1);
}
