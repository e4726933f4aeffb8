/*
 * Turns filter class names into new instances by trying, in order, the preset rows, this library's
 * own kernel, the plain "MVFilter" group and the pipeline's LumioFilterRegistry. The first match
 * wins, so a preset row shadows a pipeline filter with the same name. The query methods answer
 * from the same tables, and hasClass builds a pipeline filter just to see whether one can be made.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/MVBleachBypassFilter04Base.h"
#include "src/Classes/MVLib/MVLibSources/Filters/PresetBuilder.h"
#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

constexpr const char* s_ownKernel = "MVBleachBypassFilter04Base";

}

const MVFilterClassRegistry& MVFilterClassRegistry::standard()
{
    // One registry for the whole process, built on first use.
    static const MVFilterClassRegistry registry;
    return registry;
}

std::shared_ptr<LumioOutput> MVFilterClassRegistry::makeFilter(const std::string& className, bool forPreview) const
{
    // forPreview only changes what PresetBuilder builds; the other kinds of class ignore it.
    if (const PresetRow* row = presetRow(className))
        return PresetBuilder::build(*row, forPreview);
    if (className == s_ownKernel)
        return makeLumio<MVBleachBypassFilter04Base>();
    if (className == "MVFilter")
        return MVFilter::make();
    if (auto filter = LumioFilterRegistry::standard().makeFilter(className))
        return filter;
    zlog::error("Filters: no filter class is named \"", className, "\"");
    return nullptr;
}

bool MVFilterClassRegistry::hasClass(const std::string& className) const
{
    // Only the pipeline's table is asked by making: its factories are all it exposes.
    return presetRow(className) || className == s_ownKernel || className == "MVFilter"
        || LumioFilterRegistry::standard().makeFilter(className) != nullptr;
}

bool MVFilterClassRegistry::isPresetClass(const std::string& className) const
{
    // "MVFilter" counts because MVFilter::make returns that type, so callers can cast its
    // instances to MVFilter.
    return presetRow(className) || className == "MVFilter";
}

bool MVFilterClassRegistry::respondsToInitForPreview(const std::string& className) const
{
    const PresetRow* row = presetRow(className);
    // Only rows with the Overlay shape have a preview form; every other class, preset or not,
    // answers false.
    return row && row->shape == PresetShape::Overlay;
}

std::vector<std::string> MVFilterClassRegistry::presetClassNames() const
{
    std::vector<std::string> names;
    for (const PresetRow* row : presetRows())
        names.push_back(row->className);
    return names;
}
