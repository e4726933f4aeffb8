/*
 * Gives the switch a fixed size: any frame keeps its origin but takes the class's constant size. A
 * touch that ends near the switch flips it and sends ValueChanged. Drawing shows a filled track
 * when on, an outlined one when off, and a round thumb at the matching end.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/SystemColors.h"

namespace ui {

Switch::Switch(const Rect& frame) : Control({frame.origin, size}) {}

void Switch::setOn(bool on, bool)
{
    m_on = on;
    setNeedsDisplay();
}

void Switch::setFrame(const Rect& frame) { Control::setFrame({frame.origin, size}); }

void Switch::endTracking(const Touch& touch)
{
    // A touch released up to dragMargin points outside the bounds still counts as a tap; one
    // released farther away changes nothing.
    if (!bounds().insetBy(-dragMargin, -dragMargin).contains(touch.locationInView(this)))
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}

namespace ui {

void Switch::draw(BitmapContext& context, const Rect&)
{
    Rect b = bounds();
    double radius = b.height() / 2;
    context.saveState();
    // A switch that cannot be moved now shows faded.
    if (!isEnabled())
        context.setAlpha(disabledAlpha);
    context.beginPath();
    context.addRoundedRect(b.insetBy(1, 1), radius - 1);
    if (m_on) {
        context.setFillColor(m_onTint.value_or(systemGreenColor()));
        context.fillPath();
    } else {
        context.setStrokeColor(Color::white(0.85));
        context.setLineWidth(2);
        context.strokePath();
    }
    // The thumb is a circle 4 points smaller than the track's height, inset by 2. For the 51 by 31
    // size with bounds at 0, it is 27 wide and sits at x 2 when off and at 51 − 31 + 2 = 22 when
    // on.
    Rect thumb{m_on ? b.maxX() - b.height() + 2 : b.x() + 2, b.y() + 2, b.height() - 4, b.height() - 4};
    context.setFillColor(m_thumbTint.value_or(Color::white(1)));
    context.beginPath();
    context.addEllipseInRect(thumb);
    context.fillPath();
    context.restoreState();
}

}
