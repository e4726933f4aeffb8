#pragma once
#include "platform/ui/events/GestureRecognizer.h"

namespace ui {

// Fingers dragged across the view: begins once they have moved `hysteresis` points, then follows them.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double hysteresis = 10;
    using GestureRecognizer::GestureRecognizer;

    int minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(int touches) { m_minimumTouches = touches < 1 ? 1 : touches; }
    int maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(int touches) { m_maximumTouches = touches; }

    // How far the fingers moved since the gesture began (or since the translation was last set), in `view`.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second along each axis, from the last two positions on the run loop's clock.
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

private:
    int m_minimumTouches = 1;
    int m_maximumTouches = 1 << 20;
    Point m_origin;   // window coordinates
    Point m_previous;
    double m_previousTime = 0;
    Point m_velocity;   // window points per second
};

}
