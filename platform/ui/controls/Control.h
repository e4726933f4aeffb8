#pragma once
#include "platform/ui/views/View.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ui {

// A control's state: normal, or any mix of the bits (the platform's values).
namespace ControlState {
constexpr uint32_t Normal = 0;
constexpr uint32_t Highlighted = 1;
constexpr uint32_t Disabled = 2;
constexpr uint32_t Selected = 4;
}

// What happened to a control (the platform's bits).
namespace ControlEvent {
constexpr uint32_t TouchDown = 1u << 0;
constexpr uint32_t TouchDownRepeat = 1u << 1;
constexpr uint32_t TouchDragInside = 1u << 2;
constexpr uint32_t TouchDragOutside = 1u << 3;
constexpr uint32_t TouchDragEnter = 1u << 4;
constexpr uint32_t TouchDragExit = 1u << 5;
constexpr uint32_t TouchUpInside = 1u << 6;
constexpr uint32_t TouchUpOutside = 1u << 7;
constexpr uint32_t TouchCancel = 1u << 8;
constexpr uint32_t ValueChanged = 1u << 12;
constexpr uint32_t EditingDidBegin = 1u << 16;
constexpr uint32_t EditingChanged = 1u << 17;
constexpr uint32_t EditingDidEnd = 1u << 18;
constexpr uint32_t EditingDidEndOnExit = 1u << 19;
constexpr uint32_t AllTouchEvents = 0xFFF;
}

// A view that turns touches into events (touch down, drag, touch up inside ...) and sends each to the actions
// registered for it, and that is enabled, selected or highlighted.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    // How opaque a control that is not enabled draws itself.
    static constexpr double disabledAlpha = 0.45;

    explicit Control(const Rect& frame = {});

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return m_tracking; }
    uint32_t state() const;

    // Registers an action for the events in `events`; the number it answers removes it again.
    int addAction(uint32_t events, Action action);
    void removeAction(int id);
    void removeAllActions();
    size_t actionCount(uint32_t events) const;
    void sendActionsForControlEvents(uint32_t events);

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

protected:
    // Tracking hooks for controls with values (sliders, switches); they answer whether to keep tracking.
    virtual bool beginTracking(const Touch&) { return true; }
    virtual bool continueTracking(const Touch&) { return true; }
    virtual void endTracking(const Touch&) {}
    virtual void cancelTracking() {}
    virtual void stateDidChange() { setNeedsDisplay(); }
    // The area around the control within which a drag still counts as inside.
    static constexpr double dragMargin = 70;

private:
    struct Registration {
        int id;
        uint32_t events;
        Action action;
    };
    bool isInside(const Touch& touch) const;

    std::vector<Registration> m_actions;
    int m_nextActionId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_handlingTouch = false;   // the current touch began while enabled
};

}
