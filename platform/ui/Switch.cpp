/*
 * A switch whose frame keeps only the origin it is given and always takes `size`. A touch ending
 * within dragMargin of its bounds flips it and sends ValueChanged.
 */
#include "platform/ui/Switch.h"

namespace ui {

Switch::Switch(const Rect& frame)
    : Control({frame.origin, size})
{
}

void Switch::setOn(bool on, bool)
{
    m_on = on;
    setNeedsDisplay();
}

void Switch::setFrame(const Rect& frame) { Control::setFrame({frame.origin, size}); }

void Switch::endTracking(const Touch& touch)
{
    if (!bounds().insetBy(-dragMargin, -dragMargin).contains(touch.locationInView(this)))
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}
