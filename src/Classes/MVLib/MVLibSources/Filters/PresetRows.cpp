/*
 * Joins the five preset families into one list and a by-name index, each built once on first use.
 */
#include <map>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

const std::vector<const PresetRow*>& presetRows()
{
    // Holds pointers into the families' static vectors, which never change, so the pointers stay
    // valid. The order is family order, then row order within each family.
    static const std::vector<const PresetRow*> rows = [] {
        std::vector<const PresetRow*> all;
        for (const auto* family : {&vintageColourPresetRows(), &gradientBleachPresetRows(), &overlaySketchPresetRows(),
                                   &singleEffectPresetRows(), &presetVariantRows()})
            for (const PresetRow& row : *family)
                all.push_back(&row);
        return all;
    }();
    return rows;
}

const PresetRow* presetRow(const std::string& className)
{
    static const std::map<std::string, const PresetRow*> byName = [] {
        std::map<std::string, const PresetRow*> map;
        // emplace keeps the first row of a repeated class name, so a later row with that name is
        // never found.
        for (const PresetRow* row : presetRows())
            map.emplace(row->className, row);
        return map;
    }();
    auto found = byName.find(className);
    return found == byName.end() ? nullptr : found->second;
}
