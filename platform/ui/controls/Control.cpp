/*
 * Implements a control's state flags and touch handling. Each touch phase updates the highlight
 * and the inside or outside flag, runs the tracking hooks a subclass may override, then sends the
 * matching control events to the registered actions. A touch is handled only if the control was
 * enabled when it began; otherwise every phase goes to View's handler. Actions are kept in the
 * order they were registered, and each has an id from a counter.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>

namespace ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled)
{
    // Setting the same value does nothing, so stateDidChange and its redraw run only on a real
    // change.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

uint32_t Control::state() const
{
    // Normal is 0, so the bits simply add up: a control that is pressed and selected gives
    // Highlighted | Selected = 1 | 4 = 5.
    uint32_t state = ControlState::Normal;
    if (m_highlighted)
        state |= ControlState::Highlighted;
    if (!m_enabled)
        state |= ControlState::Disabled;
    if (m_selected)
        state |= ControlState::Selected;
    return state;
}

int Control::addAction(uint32_t events, Action action)
{
    // The counter only grows, so a removed id is never handed out again.
    int id = m_nextActionId++;
    m_actions.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeAction(int id)
{
    // Erases every registration with this id; an unknown id leaves the list as it was.
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [&](auto& r) { return r.id == id; }),
                    m_actions.end());
}

void Control::removeAllActions() { m_actions.clear(); }

size_t Control::actionCount(uint32_t events) const
{
    // Counts registrations that share at least one bit with `events`, so a mask such as
    // AllTouchEvents counts every touch action.
    return size_t(std::count_if(m_actions.begin(), m_actions.end(), [&](auto& r) { return r.events & events; }));
}

void Control::sendActionsForControlEvents(uint32_t events)
{
    auto keep = weak_from_this().lock();   // an action may take this control off the screen
    // Actions run on a copy, so an action that adds or removes actions does not disturb this loop;
    // an action removed during the loop still runs this time.
    auto actions = m_actions;
    for (auto& registration : actions)
        if (registration.events & events)
            registration.action(*this);
}

bool Control::isInside(const Touch& touch) const
{
    Point p = touch.locationInView(this);
    // A negative inset grows the bounds by 70 on every side: bounds 100 wide starting at x 0 count
    // touches from x -70 to 170 as inside.
    return bounds().insetBy(-dragMargin, -dragMargin).contains(p);
}

// A disabled control hands its touches on to its superview, as any view does.
void Control::touchesBegan(const Touches& touches)
{
    // Whether the control is enabled is read once, here; the later phases check only
    // m_handlingTouch, so disabling the control during a touch does not stop that touch from being
    // handled.
    m_handlingTouch = m_enabled;
    if (!m_handlingTouch) {
        View::touchesBegan(touches);
        return;
    }
    const Touch& touch = *touches.front();
    // A subclass that answers false still gets the highlight and the events, but no
    // continueTracking or endTracking calls for this touch.
    m_tracking = beginTracking(touch);
    m_touchInside = true;
    setHighlighted(true);
    uint32_t events = ControlEvent::TouchDown;
    // A tap count above 1 sends TouchDownRepeat in the same call as TouchDown.
    if (touch.tapCount() > 1)
        events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const Touches& touches)
{
    if (!m_handlingTouch) {
        View::touchesMoved(touches);
        return;
    }
    const Touch& touch = *touches.front();
    bool inside = isInside(touch);
    uint32_t events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and Exit are added only when the touch crosses the enlarged boundary, alongside
    // DragInside or DragOutside.
    if (inside != m_touchInside)
        events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    // Once a hook answers false, tracking stays off for the rest of this touch.
    if (m_tracking)
        m_tracking = continueTracking(touch);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touches& touches)
{
    if (!m_handlingTouch) {
        View::touchesEnded(touches);
        return;
    }
    m_handlingTouch = false;
    const Touch& touch = *touches.front();
    bool inside = isInside(touch);
    // endTracking runs before the touch-up event is sent, so a value change a subclass reports
    // there reaches the actions first.
    if (m_tracking)
        endTracking(touch);
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const Touches& touches)
{
    if (!m_handlingTouch) {
        View::touchesCancelled(touches);
        return;
    }
    m_handlingTouch = false;
    // A cancelled touch skips the position test and sends only TouchCancel, never a touch-up
    // event.
    if (m_tracking)
        cancelTracking();
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}
