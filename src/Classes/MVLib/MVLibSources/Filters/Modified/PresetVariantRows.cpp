#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

PresetRow variant(std::string base, const char* suffix, float saturation, int32_t sepia)
{
    return {.className = base + suffix,
            .shape = PresetShape::Variant,
            .base = base,
            .saturation = saturation,
            .sepia = sepia};
}

// A base preset's four desaturated variants and its two tinted ones with their own saturations.
void addVariants(std::vector<PresetRow>& rows, const std::string& base, float blueSaturation, float brownSaturation)
{
    rows.push_back(variant(base, "Saturation0", 0.0f, 0));
    rows.push_back(variant(base, "Saturation25", 0.25f, 0));
    rows.push_back(variant(base, "Saturation50", 0.5f, 0));
    rows.push_back(variant(base, "Saturation75", 0.75f, 0));
    rows.push_back(variant(base, "SepiaBlue", blueSaturation, 2));
    rows.push_back(variant(base, "SepiaBrown", brownSaturation, 1));
}

}

const std::vector<PresetRow>& presetVariantRows()
{
    static const std::vector<PresetRow> rows = [] {
        std::vector<PresetRow> list;
        addVariants(list, "MVVintageFilter07", 0.8f, 0.8f);
        addVariants(list, "MVVintageFilter09", 0.9f, 0.2f);
        addVariants(list, "MVColorFilter02", 0.1f, 0.4f);
        addVariants(list, "MVColorFilter11", 0.5f, 0.2f);
        addVariants(list, "MVBleachBypassFilter02", 0.8f, 0.9f);
        addVariants(list, "MVBleachBypassFilter04", 0.8f, 0.5f);
        addVariants(list, "MVBleachBypassFilter", 0.2f, 0.7f);
        return list;
    }();
    return rows;
}
