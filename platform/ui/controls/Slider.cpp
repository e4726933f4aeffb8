/*
 * Holds a value kept between a minimum and a maximum, maps it to a thumb position along a track,
 * and maps the finger's x back to a value while dragging. A drag starts only if the touch begins
 * near the thumb; each move then sets the value. A continuous slider sends ValueChanged on every
 * change, and any other slider sends it once, at the end of the drag. Changing either bound pulls
 * the other bound and the value along with it.
 */
#include "platform/ui/controls/Slider.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/SystemColors.h"

#include <algorithm>

namespace ui {

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value)
{
    // std::clamp needs its lower limit to be no greater than its upper one, and taking the larger
    // of the two bounds keeps that true.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double minimum)
{
    m_minimum = minimum;
    // Raising the minimum past the maximum pulls the maximum up, then the value is clamped again:
    // min 0, max 1, value 0.5 and setMinimumValue(2) give 2, 2, 2.
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    setValue(m_value);
}

void Slider::setMaximumValue(double maximum)
{
    m_maximum = maximum;
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    setValue(m_value);
}

Rect Slider::trackRect() const
{
    Rect b = bounds();
    // The track is inset by half a thumb at each end so the thumb stays inside the bounds: a width
    // of 200 gives a track starting at x 14 and 172 long.
    return {b.x() + thumbSize / 2, b.midY() - 2, std::max(0.0, b.width() - thumbSize), 4};
}

Rect Slider::thumbRect() const
{
    Rect track = trackRect();
    double range = m_maximum - m_minimum;
    // An empty range puts the thumb at the left end of the track.
    double fraction = range > 0 ? (m_value - m_minimum) / range : 0;
    double x = track.x() + fraction * track.width();
    return {x - thumbSize / 2, bounds().midY() - thumbSize / 2, thumbSize, thumbSize};
}

void Slider::moveThumbTo(const Touch& touch)
{
    Rect track = trackRect();
    double x = touch.locationInView(this).x;
    // A track starting at x 14 and 172 long, with the finger at x 100, gives (100 - 14) / 172 =
    // 0.5; a finger beyond either end clamps to 0 or 1.
    double fraction = track.width() > 0 ? std::clamp((x - track.x()) / track.width(), 0.0, 1.0) : 0;
    double value = m_minimum + fraction * (m_maximum - m_minimum);
    // No change means no flag and no event.
    if (value == m_value)
        return;
    setValue(value);
    m_changedWhileTracking = true;
    if (m_continuous)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

bool Slider::beginTracking(const Touch& touch)
{
    // Reset for each new touch, so a slider that is not continuous reports only changes made
    // during this drag.
    m_changedWhileTracking = false;
    // The thumb is taken where it lies, with a little slack around it.
    return thumbRect().insetBy(-10, -10).contains(touch.locationInView(this));
}

bool Slider::continueTracking(const Touch& touch)
{
    moveThumbTo(touch);
    return true;
}

void Slider::endTracking(const Touch& touch)
{
    // The lift position counts as a last move; for a slider that is not continuous, the single
    // ValueChanged comes after it.
    moveThumbTo(touch);
    if (!m_continuous && m_changedWhileTracking)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}

namespace ui {

void Slider::draw(BitmapContext& context, const Rect&)
{
    Rect track = trackRect();
    Rect thumb = thumbRect();
    context.setFillColor(m_maximumTrackTint.value_or(lightGrayColor()));
    context.beginPath();
    context.addRoundedRect(track, 2);
    context.fillPath();
    context.setFillColor(m_minimumTrackTint.value_or(tintColor()));
    context.beginPath();
    // The tinted part of the track runs from the track's start to the centre of the thumb.
    context.addRoundedRect({track.x(), track.y(), thumb.midX() - track.x(), track.height()}, 2);
    context.fillPath();
    context.setFillColor(m_thumbTint.value_or(Color::white(1)));
    context.beginPath();
    context.addEllipseInRect(thumb.insetBy(1, 1));
    context.fillPath();
    // A thin outline is drawn around the filled thumb, on the same inset circle.
    context.setStrokeColor(Color::white(0, 0.15));
    context.setLineWidth(1);
    context.beginPath();
    context.addEllipseInRect(thumb.insetBy(1, 1));
    context.strokePath();
}

}
