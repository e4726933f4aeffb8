#pragma once
#include "platform/foundation/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. Its location is kept in its window's coordinates.
class Touch {
public:
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    // The view the finger came down on (found by hit-testing), or null once it is gone.
    View* view() const { return m_view.lock().get(); }
    Window* window() const { return m_window; }
    // Location in `view`'s coordinates; null means the window's.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

private:
    friend class Window;
    friend class GestureRecognizer;
    friend class EventInjector;
    TouchPhase m_phase = TouchPhase::Began;
    double m_timestamp = 0;
    int m_tapCount = 1;
    Point m_location;           // window coordinates
    Point m_previousLocation;   // window coordinates
    std::weak_ptr<View> m_view;
    Window* m_window = nullptr;
    bool m_deliveredToView = true;   // false once a recognizer cancelled it for the view
    std::vector<std::weak_ptr<GestureRecognizer>> m_recognizers;
};

using Touches = std::vector<std::shared_ptr<Touch>>;

}
