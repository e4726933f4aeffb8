/*
 * Turns a preset row's setting into a call on a live stage. A local table, keyed by class name and
 * selector, covers setters the pipeline registry cannot express: three- or four-float colours,
 * integer counts and flags, and a 4x4 colour matrix. Each entry is a lambda made by a small
 * factory; it checks the argument's variant alternative and length, casts the stage to the
 * concrete filter and calls the member function. Settings missing from that table go to the
 * registry's standard setter after a type check. Settings whose selectors start with "init"
 * instead create the stage through construct.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/PresetStageSetters.h"

#include <functional>
#include <map>
#include <utility>

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChannelFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorMatrixFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorPickFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioFalseColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioPosterizeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGridFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMirrorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarizerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioColorGradientFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAddFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAlphaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBOpeningFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/MVBleachBypassFilter04Base.h"

namespace {

using Argument = LumioFilterRegistry::Argument;
using Apply = std::function<bool(LumioOutput&, const Argument&)>;

// Returns the list only when the argument holds a vector of doubles with exactly count entries,
// e.g. 3 for rgb, 4 for rgba and 16 for matrix. Otherwise it returns null, which the callers
// report as a wrong type.
const std::vector<double>* floats(const Argument& value, size_t count)
{
    const auto* list = std::get_if<std::vector<double>>(&value);
    return list && list->size() == count ? list : nullptr;
}

// The doubles are narrowed to GLfloat. The static_cast is unchecked, so the stage passed in must
// really be the class this entry was registered under in the table.
template<class Filter>
Apply rgb(void (Filter::*setter)(GLfloat, GLfloat, GLfloat))
{
    return [setter](LumioOutput& stage, const Argument& value) {
        const auto* c = floats(value, 3);
        if (!c)
            return false;
        (static_cast<Filter&>(stage).*setter)(GLfloat((*c)[0]), GLfloat((*c)[1]), GLfloat((*c)[2]));
        return true;
    };
}

// The four values fill the vector in the order given, so a row's {r, g, b, a} list arrives as red,
// green, blue, alpha.
template<class Filter>
Apply rgba(void (Filter::*setter)(const LumioVector4&))
{
    return [setter](LumioOutput& stage, const Argument& value) {
        const auto* c = floats(value, 4);
        if (!c)
            return false;
        (static_cast<Filter&>(stage).*setter)({GLfloat((*c)[0]), GLfloat((*c)[1]), GLfloat((*c)[2]), GLfloat((*c)[3])});
        return true;
    };
}

// Integers, counts and flags, written in the rows as numbers.
template<class Filter, class Value>
Apply number(void (Filter::*setter)(Value))
{
    // Value is deduced from the setter's parameter type. For an integer parameter, Value(*number)
    // truncates toward zero, so 2.7 becomes 2.
    return [setter](LumioOutput& stage, const Argument& value) {
        const auto* number = std::get_if<double>(&value);
        if (!number)
            return false;
        (static_cast<Filter&>(stage).*setter)(Value(*number));
        return true;
    };
}

// Only LumioColorMatrixFilter registers this entry. The 16 values are copied element by element in
// the order the row lists them.
Apply matrix()
{
    return [](LumioOutput& stage, const Argument& value) {
        const auto* m = floats(value, 16);
        if (!m)
            return false;
        LumioMatrix4x4 rows{};
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = GLfloat((*m)[i]);
        static_cast<LumioColorMatrixFilter&>(stage).setColorMatrix(rows);
        return true;
    };
}

const std::map<std::pair<std::string, std::string>, Apply>& ownSetters()
{
    // Built once on first call. The key pairs class and selector, so the same selector on
    // different classes, such as setColorRed:green:blue: on five classes, maps to a separate entry
    // for each.
    static const std::map<std::pair<std::string, std::string>, Apply> table = {
        {{"LumioMonochromeFilter", "setColorRed:green:blue:"}, rgb(&LumioMonochromeFilter::setColorRed)},
        {{"LumioColorFilter", "setColorRed:green:blue:"}, rgb(&LumioColorFilter::setColorRed)},
        {{"LumioColorFilter2", "setColorRed:green:blue:"}, rgb(&LumioColorFilter2::setColorRed)},
        {{"LumioChannelFilter", "setColorRed:green:blue:"}, rgb(&LumioChannelFilter::setColorRed)},
        {{"LumioColorGradientFilter", "setColorRed:green:blue:"}, rgb(&LumioColorGradientFilter::setColorRed)},
        {{"LumioFalseColorFilter", "setFirstColorRed:green:blue:"}, rgb(&LumioFalseColorFilter::setFirstColorRed)},
        {{"LumioFalseColorFilter", "setSecondColorRed:green:blue:"}, rgb(&LumioFalseColorFilter::setSecondColorRed)},
        {{"LumioColorPickFilter", "setColorToReplaceRed:green:blue:"},
         rgb(&LumioColorPickFilter::setColorToReplaceRed)},
        {{"LumioPolarizerFilter", "setColor1Red:green:blue:"}, rgb(&LumioPolarizerFilter::setColor1Red)},
        {{"LumioPolarizerFilter", "setColor2Red:green:blue:"}, rgb(&LumioPolarizerFilter::setColor2Red)},
        {{"LumioGradientAddFilter", "setInnerColor:"}, rgba(&LumioGradientAddFilter::setInnerColor)},
        {{"LumioGradientAddFilter", "setOuterColor:"}, rgba(&LumioGradientAddFilter::setOuterColor)},
        {{"LumioGradientAddFilter", "setGradientType:"}, number(&LumioGradientAddFilter::setGradientType)},
        {{"LumioGradientAlphaFilter", "setMixType:"}, number(&LumioGradientAlphaFilter::setMixType)},
        {{"LumioMirrorFilter", "setLeft:"}, number(&LumioMirrorFilter::setLeft)},
        {{"LumioMirrorFilter", "setCount:"}, number(&LumioMirrorFilter::setCount)},
        {{"LumioGridFilter", "setCount:"}, number(&LumioGridFilter::setCount)},
        {{"LumioPosterizeFilter", "setColorLevels:"}, number(&LumioPosterizeFilter::setColorLevels)},
        {{"LumioColorMatrixFilter", "setColorMatrix:"}, matrix()},
        {{"MVBleachBypassFilter04Base", "setIntensity:"}, number(&MVBleachBypassFilter04Base::setIntensity)},
    };
    return table;
}

}

namespace PresetStageSetters {

// The local table is tried first, so it overrides the registry for any pair it holds. A value of
// the wrong type for a local entry is refused outright rather than retried through the registry.
bool apply(LumioOutput& stage, const std::string& className, const PresetSetting& setting)
{
    const auto& own = ownSetters();
    if (auto found = own.find({className, setting.selector}); found != own.end()) {
        if (found->second(stage, setting.value))
            return true;
        zlog::error("Preset: ", className, " ", setting.selector, " was given a value of the wrong type");
        return false;
    }
    const LumioFilterRegistry::Setter* setter = LumioFilterRegistry::standard().setter(className, setting.selector);
    if (!setter) {
        zlog::error("Preset: ", className, " has no setter ", setting.selector);
        return false;
    }
    // The registry's ArgumentType values must match the order of Argument's variant alternatives,
    // because the variant's index is compared with the enum's number. A setter typed None accepts
    // a value of any type.
    if (setting.value.index() != size_t(setter->type) && setter->type != LumioFilterRegistry::ArgumentType::None) {
        zlog::error("Preset: ", className, " ", setting.selector, " was given a value of the wrong type");
        return false;
    }
    // The registry setter returns nothing here, so once the type check passes the setting counts
    // as applied.
    setter->apply(stage, setting.value);
    return true;
}

// Any selector beginning with "init", such as "initWithRadius:", is treated as a constructor
// rather than a setter.
bool isConstructor(const PresetSetting& setting) { return setting.selector.starts_with("init"); }

std::shared_ptr<LumioOutput> construct(const std::string& className, const PresetSetting& setting)
{
    const auto* radius = std::get_if<double>(&setting.value);
    // Only one maker exists: LumioRGBOpeningFilter made with "initWithRadius:" and a numeric
    // value. The radius is truncated to unsigned, so 2.9 gives 2. Any other combination is logged
    // and yields null.
    if (className == "LumioRGBOpeningFilter" && setting.selector == "initWithRadius:" && radius)
        return makeLumio<LumioRGBOpeningFilter>(unsigned(*radius));
    zlog::error("Preset: ", className, " cannot be made with ", setting.selector);
    return nullptr;
}

}
