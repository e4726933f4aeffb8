/*
 * Holds the table of filter factories and per-class setters that configurations may name, and
 * builds the shared standard table. standard() fills its table once, on the first call, with the
 * core filters, the colour-adjust setters and the stock kernel sets. Later calls return that same
 * const instance. makeFilter and setter only look names up, so a name not added there is unknown
 * to any configuration.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"

#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioStockKernels.h"
#include "src/Classes/MVLib/Lumio/Core/LumioStockKernelsII.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"

const LumioFilterRegistry& LumioFilterRegistry::standard()
{
    // A function-local static initialised by a lambda: C++ runs it once, even with concurrent
    // first calls, and the const table is not changed afterwards.
    static const LumioFilterRegistry registry = [] {
        LumioFilterRegistry table;
        table.addFilter<LumioFilter>("LumioFilter");
        table.addFilter<LumioClearFilter>("LumioClearFilter");
        table.addFilter<LumioColorAdjustFilter>("LumioColorAdjustFilter");
        // Each selector ends in ':' because these setters take one argument; a configuration must
        // name them the same way.
        table.addSetter("LumioColorAdjustFilter", "setContrast:", &LumioColorAdjustFilter::setContrast);
        table.addSetter("LumioColorAdjustFilter", "setBrightness:", &LumioColorAdjustFilter::setBrightness);
        table.addSetter("LumioColorAdjustFilter", "setSaturation:", &LumioColorAdjustFilter::setSaturation);
        table.addSetter("LumioColorAdjustFilter", "setGamma:", &LumioColorAdjustFilter::setGamma);
        table.addSetter("LumioColorAdjustFilter", "setTemperature:", &LumioColorAdjustFilter::setTemperature);
        table.addSetter("LumioColorAdjustFilter", "setTint:", &LumioColorAdjustFilter::setTint);
        addStockKernels(table);
        addStockKernelsII(table);
        return table;
    }();
    return registry;
}

// Makes a fresh filter on every call.
std::shared_ptr<LumioOutput> LumioFilterRegistry::makeFilter(const std::string& className) const
{
    auto found = m_factories.find(className);
    return found == m_factories.end() ? nullptr : found->second();
}

const LumioFilterRegistry::Setter* LumioFilterRegistry::setter(const std::string& className,
                                                               const std::string& selector) const
{
    // Two lookups, first the class and then its selector. The returned pointer points into the map
    // and stays valid as long as the registry lives, which for standard() is the whole run.
    auto forClass = m_setters.find(className);
    if (forClass == m_setters.end())
        return nullptr;
    auto found = forClass->second.find(selector);
    return found == forClass->second.end() ? nullptr : &found->second;
}

std::vector<std::string> LumioFilterRegistry::classNames() const
{
    std::vector<std::string> names;
    // m_factories is a std::map, so the names come out sorted.
    for (const auto& [name, factory] : m_factories)
        names.push_back(name);
    return names;
}
