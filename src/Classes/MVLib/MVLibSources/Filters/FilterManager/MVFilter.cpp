/*
 * Builds filter groups that always end in one colour adjust stage. The constructor makes that
 * stage both the group's input and its terminal, and prepareFilters chains further stages in front
 * of it and makes the first of them the input. The factories fill that chain with a registry
 * class, a monochrome tint, or an alpha blend between the chain and overlay pictures. For overlay
 * groups, updateOverlayWithCompletion later changes which picture feeds the blender, drawing the
 * choice from m_random.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterRandomSource.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"

// The adjust stage exists before any other stage, so even an empty group passes frames through it.
MVFilter::MVFilter() : m_random(FilterRandomSource::system()) { addAndSetupPostFilters(); }

std::shared_ptr<MVFilter> MVFilter::make() { return makeLumio<MVFilter>(); }

void MVFilter::addAndSetupPostFilters()
{
    m_adjustFilter = makeLumio<LumioColorAdjustFilter>();
    addFilter(m_adjustFilter);
    // As both input and terminal, the lone adjust stage is a pass-through until prepareFilters
    // adds stages in front of it.
    setInitialFilters({m_adjustFilter});
    setTerminalFilter(m_adjustFilter);
}

std::shared_ptr<LumioOutput> MVFilter::prepareFilters(const std::vector<std::shared_ptr<LumioOutput>>& filters)
{
    std::shared_ptr<LumioOutput> previous;
    // Stages are linked in list order: [A, B] gives A to B to the adjust stage, with A as the
    // group's input.
    for (const auto& filter : filters) {
        addFilter(filter);
        if (previous)
            previous->addTarget(std::dynamic_pointer_cast<LumioInput>(filter));
        previous = filter;
    }
    if (previous)
        previous->addTarget(m_adjustFilter);
    // An empty list leaves the adjust stage as the input and returns null.
    setInitialFilters({filters.empty() ? std::shared_ptr<LumioOutput>(m_adjustFilter) : filters.front()});
    return previous;
}

std::shared_ptr<MVFilter> MVFilter::withBaseFilterClassName(const std::string& className)
{
    auto group = make();
    const std::string name = className.empty() ? "LumioClearFilter" : className;
    const auto& classes = MVFilterClassRegistry::standard();
    // An unknown name makes makeFilter log and return null, so the group stays a bare
    // pass-through.
    std::shared_ptr<LumioOutput> stage = classes.makeFilter(name, classes.respondsToInitForPreview(name));
    if (stage)
        group->prepareFilters({stage});
    return group;
}

std::shared_ptr<MVFilter> MVFilter::withBaseFilterClassName(const std::string& className, float saturation,
                                                            int32_t sepia)
{
    auto group = make();
    std::vector<std::shared_ptr<LumioOutput>> stages;
    // The preview form is never asked for here, so overlay presets get their full form.
    if (auto stage = MVFilterClassRegistry::standard().makeFilter(className, false))
        stages.push_back(stage);
    if (sepia != 0) {
        auto tint = makeLumio<LumioMonochromeFilter>();
        // Only sepia 1 takes the first colour; 2 or any other non-zero code takes the second.
        if (sepia == 1)
            tint->setColorRed(0.6f, 0.3f, 0.1f);
        else
            tint->setColorRed(0.15f, 0.5f, 0.7f);
        stages.push_back(tint);
    }
    group->prepareFilters(stages);
    // Saturation is set on the adjust stage, so it applies to the output of the whole chain, tint
    // included.
    group->m_adjustFilter->setSaturation(double(saturation));
    return group;
}

std::shared_ptr<MVFilter> MVFilter::withOverlays(std::vector<std::shared_ptr<LumioPicture>> overlays,
                                                 const std::vector<std::shared_ptr<LumioOutput>>& preItems, float mix)
{
    auto group = make();
    std::shared_ptr<LumioOutput> last = group->prepareFilters(preItems);
    // Without a last stage or a picture the group is returned as prepareFilters left it.
    if (!last || overlays.empty()) {
        zlog::error("MVFilter: an overlay group needs a picture and a stage; it passes its input unchanged");
        return group;
    }
    // The last stage is moved off the adjust stage so that its frames reach the adjust stage only
    // through the blender.
    last->removeTarget(group->m_adjustFilter);
    group->setOverlays(std::move(overlays));
    group->m_overlayBlender = makeLumio<LumioAlphaBlendFilter>();
    group->m_overlayBlender->setMix(double(mix));
    // The chain is linked to the blender before the picture; swapping these two calls would swap
    // the blender's inputs.
    last->addTarget(group->m_overlayBlender);
    group->m_overlays.front()->addTarget(group->m_overlayBlender);
    group->m_overlayBlender->addTarget(group->m_adjustFilter);
    group->addFilter(group->m_overlayBlender);
    // The blender holds an overlay frame before the first frame of the chain arrives.
    group->m_overlays.front()->processImage();
    return group;
}

void MVFilter::setOverlays(std::vector<std::shared_ptr<LumioPicture>> overlays)
{
    // The first picture becomes current and index 0 is recorded as previous, so the first random
    // switch moves away from it.
    m_overlays = std::move(overlays);
    m_prevOverlayIndex = 0;
    m_overlay = m_overlays.empty() ? nullptr : m_overlays.front();
}

void MVFilter::setRandomSource(std::shared_ptr<FilterRandomSource> source)
{
    m_random = source ? std::move(source) : FilterRandomSource::system();
}

void MVFilter::updateOverlayWithCompletion(std::function<void()> completion)
{
    // Captures the completion by reference for the paths that end without handing it on; the other
    // paths move it into the picture's processing.
    auto finish = [&completion] {
        if (completion)
            completion();
    };
    if (m_overlays.empty())
        return finish();
    std::shared_ptr<LumioPicture> current = m_overlay.lock();
    // With one picture there is nothing to switch to; it is rendered again, or, if it has been
    // released, the completion just runs.
    if (m_overlays.size() < 2) {
        if (!current)
            return finish();
        current->processImageWithCompletionHandler(std::move(completion));
        return;
    }
    const uint32_t count = uint32_t(m_overlays.size());
    // With 3 pictures and previous index 1, a draw of 7 gives 7 % 3 = 1, which is bumped to 2.
    uint32_t index = m_random->next() % count;
    if (int32_t(index) == m_prevOverlayIndex)
        index = (index + 1) % count;
    std::shared_ptr<LumioPicture> chosen = m_overlays[index];
    // Bails out before any state changes, so the previous index and the links stay as they were.
    if (!m_overlayBlender || !current || !chosen)
        return finish();
    m_prevOverlayIndex = int32_t(index);
    // The outgoing picture loses its targets, so the blender hears from the chosen picture alone.
    current->removeAllTargets();
    m_overlay = chosen;
    chosen->addTarget(m_overlayBlender);
    chosen->processImageWithCompletionHandler(std::move(completion));
}
