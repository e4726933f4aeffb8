#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class FilterRandomSource;
class LumioAlphaBlendFilter;
class LumioColorAdjustFilter;
class LumioPicture;

// The base of every preset filter and the wrapper of every other filter the application applies: a filter group
// whose terminal stage is always one colour adjust stage, so that any filter can take a FilterItem's contrast,
// saturation, gamma and brightness the same way. Presets are built on top of it by PresetBuilder from their
// rows; className() tells which preset a group was built as.
class MVFilter : public LumioFilterGroup {
public:
    // A pass-through: the adjust stage alone, at its neutral values.
    static std::shared_ptr<MVFilter> make();
    // A group around one stage of the named class, made with its preview form when the class has one. An empty
    // name means "LumioClearFilter"; a name no table knows leaves the group without its stage (logged).
    static std::shared_ptr<MVFilter> withBaseFilterClassName(const std::string& className);
    // A group around one stage of the named class (never its preview form), a tint for a non-zero sepia code
    // (1 brown, any other blue) and the saturation on the adjust stage.
    static std::shared_ptr<MVFilter> withBaseFilterClassName(const std::string& className, float saturation,
                                                             int32_t sepia);
    // The pre-items chained, their output blended (first input) with the first picture (second input) at `mix`.
    static std::shared_ptr<MVFilter> withOverlays(std::vector<std::shared_ptr<LumioPicture>> overlays,
                                                  const std::vector<std::shared_ptr<LumioOutput>>& preItems, float mix);

    // Chains the stages in front of the adjust stage and makes the first one the group's input; returns the last
    // stage, or null for an empty list (the adjust stage then stays the input).
    std::shared_ptr<LumioOutput> prepareFilters(const std::vector<std::shared_ptr<LumioOutput>>& filters);

    // Switches to another overlay picture at random (never the same twice in a row) and renders it; with one
    // picture renders that one again. The completion runs exactly once, also when there is nothing to switch.
    void updateOverlay() { updateOverlayWithCompletion(nullptr); }
    void updateOverlayWithCompletion(std::function<void()> completion);

    const std::shared_ptr<LumioColorAdjustFilter>& adjustFilter() const { return m_adjustFilter; }
    std::shared_ptr<LumioPicture> overlay() const { return m_overlay.lock(); }
    const std::shared_ptr<LumioAlphaBlendFilter>& overlayBlender() const { return m_overlayBlender; }
    const std::vector<std::shared_ptr<LumioPicture>>& overlays() const { return m_overlays; }
    int32_t prevOverlayIndex() const { return m_prevOverlayIndex; }
    // A picture preset's own list: the first picture current.
    void setOverlays(std::vector<std::shared_ptr<LumioPicture>> overlays);

    const std::string& className() const { return m_className; }
    void setClassName(std::string className) { m_className = std::move(className); }

    // Where the overlay choice draws from; the system's source unless a test sets its own.
    void setRandomSource(std::shared_ptr<FilterRandomSource> source);

protected:
    MVFilter();

private:
    void addAndSetupPostFilters();

    // Set while the group is built on the caller's thread; the overlay fields change through
    // updateOverlayWithCompletion, on the thread that asks for it.
    std::shared_ptr<LumioColorAdjustFilter> m_adjustFilter;
    std::weak_ptr<LumioPicture> m_overlay;
    std::shared_ptr<LumioAlphaBlendFilter> m_overlayBlender;
    std::vector<std::shared_ptr<LumioPicture>> m_overlays;
    int32_t m_prevOverlayIndex = 0;
    std::string m_className = "MVFilter";
    std::shared_ptr<FilterRandomSource> m_random;
};
