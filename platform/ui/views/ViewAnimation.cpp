/*
 * Models view animations with no in-between frames: the changes run at once, then the completion
 * is posted to the main queue after delay plus duration, clamped at zero, and always reports
 * finished.
 */
#include "platform/ui/views/ViewAnimation.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/views/View.h"

#include <algorithm>

namespace ui {

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion, double delay)
{
    if (changes)
        changes();
    if (completion)
        dispatch::mainQueue().after(std::max(0.0, delay + duration),
                                    [completion = std::move(completion)] { completion(true); });
}

void transitionWithView(View& view, double duration, const std::function<void()>& changes)
{
    // The view is held weakly, so a view freed before the timer fires is simply not redrawn.
    std::weak_ptr<View> weak = view.weak_from_this();
    animate(duration, changes, [weak](bool) {
        if (auto shown = weak.lock())
            shown->setNeedsDisplay();
    });
}

}
