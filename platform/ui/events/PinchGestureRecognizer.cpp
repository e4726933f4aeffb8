/*
 * Measures a two-finger pinch as the current finger distance over a reference distance, taken when
 * the second finger lands; a third finger fails or cancels it. Moves derive a velocity in scale
 * per second, begin once the distance has changed by `hysteresis` points, and report changes after
 * that.
 */
#include "platform/ui/events/PinchGestureRecognizer.h"

#include "platform/dispatch/Dispatch.h"

#include <cmath>

namespace ui {

double PinchGestureRecognizer::distance() const
{
    if (numberOfTouches() < 2)
        return 0;
    // A null view gives window coordinates, so the distance is in window points.
    Point a = locationOfTouch(0, nullptr), b = locationOfTouch(1, nullptr);
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale)
{
    // Later movement scales from here: the reference distance follows.
    double current = distance();
    // Example: with the fingers 150 apart and the scale set to 1.5, the reference becomes 100, so
    // spreading them to 200 later reads 2.0.
    if (current > 0 && scale > 0)
        m_initialDistance = current / scale;
    m_scale = scale;
}

void PinchGestureRecognizer::touchesBegan(const Touches&)
{
    if (numberOfTouches() > 2) {
        setState(state() == State::Possible ? State::Failed : State::Cancelled);
        return;
    }
    if (numberOfTouches() == 2) {
        m_initialDistance = distance();
        m_previousTime = dispatch::RunLoop::main().now();
    }
}

void PinchGestureRecognizer::touchesMoved(const Touches&)
{
    if (numberOfTouches() != 2 || m_initialDistance <= 0)
        return;
    double current = distance();
    double scale = current / m_initialDistance;
    double time = dispatch::RunLoop::main().now();
    if (time > m_previousTime)
        m_velocity = (scale - m_scale) / (time - m_previousTime);
    m_previousTime = time;
    if (state() == State::Possible) {
        // Example: with a reference of 100 and a current distance of 103, the difference is 3,
        // under 4, so nothing begins yet.
        if (std::abs(current - m_initialDistance) < hysteresis)
            return;
        m_scale = scale;
        setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        m_scale = scale;
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const Touches&)
{
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PinchGestureRecognizer::reset()
{
    m_initialDistance = 0;
    m_scale = 1;
    m_velocity = 0;
}

}
