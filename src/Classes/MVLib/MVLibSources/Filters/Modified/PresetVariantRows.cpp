/*
 * Builds the table of variant preset rows once. For each of seven base presets it adds six rows in
 * a fixed order: saturation 0, 25, 50 and 75, then the blue tint and the brown tint, each with its
 * own saturation. That makes 42 rows in all.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_0/Saturation0Row.h"
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_25/Saturation25Row.h"
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_50/Saturation50Row.h"
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Saturation_75/Saturation75Row.h"
#include "src/Classes/MVLib/MVLibSources/Filters/Modified/Sepia/SepiaRows.h"
#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

// A base preset's four desaturated variants and its two tinted ones with their own saturations.
void addVariants(std::vector<PresetRow>& rows, const std::string& base, float blueSaturation, float brownSaturation)
{
    rows.push_back(saturation0Row(base));
    rows.push_back(saturation25Row(base));
    rows.push_back(saturation50Row(base));
    rows.push_back(saturation75Row(base));
    rows.push_back(sepiaBlueRow(base, blueSaturation));
    rows.push_back(sepiaBrownRow(base, brownSaturation));
}

}

const std::vector<PresetRow>& presetVariantRows()
{
    // The lambda runs once on first call, and the returned reference stays valid for the life of
    // the process.
    static const std::vector<PresetRow> rows = [] {
        std::vector<PresetRow> list;
        // The first number is the blue tint's saturation and the second the brown's;
        // MVVintageFilter09 gives blue 0.9 and brown 0.2.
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
