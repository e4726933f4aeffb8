#pragma once
#include "platform/ui/events/GestureRecognizer.h"

namespace ui {

// Two fingers moving apart or together: `scale` is their distance over the distance when they came down.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double hysteresis = 4;
    using GestureRecognizer::GestureRecognizer;

    double scale() const { return m_scale; }
    void setScale(double scale);
    double velocity() const { return m_velocity; }

protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

private:
    double distance() const;
    double m_initialDistance = 0;
    double m_scale = 1;
    double m_velocity = 0;
    double m_previousTime = 0;
};

}
