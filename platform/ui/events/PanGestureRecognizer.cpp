/*
 * Tracks a drag in window coordinates. Touch-down sets the origin and a timestamp. Each move
 * derives velocity from the last two samples, and the pan begins once enough fingers have gone
 * `hysteresis` points from the origin. The final lift ends or fails it. Values are converted into
 * a view only when asked for.
 */
#include "platform/ui/events/PanGestureRecognizer.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/View.h"

#include <cmath>

namespace ui {

static Point windowDelta(const View* view, Point delta)
{
    // A translation is a difference of two points: convert both ends.
    if (!view || !view->window())
        return delta;
    // Subtracting the converted origin cancels any offset between window and view, so only scale
    // or rotation changes the vector.
    Point a = view->window()->convertPointTo({0, 0}, view);
    Point b = view->window()->convertPointTo(delta, view);
    return {b.x - a.x, b.y - a.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    Point now = windowLocation();
    return windowDelta(view, {now.x - m_origin.x, now.y - m_origin.y});
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    Point inWindow = translation;
    if (view && view->window()) {
        // This is the inverse of windowDelta. The origin is then placed so that translationInView
        // returns `translation` at once, which means {0, 0} restarts measurement from here.
        Point a = view->convertPointTo({0, 0}, view->window());
        Point b = view->convertPointTo(translation, view->window());
        inWindow = {b.x - a.x, b.y - a.y};
    }
    Point now = windowLocation();
    m_origin = {now.x - inWindow.x, now.y - inWindow.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return windowDelta(view, m_velocity); }

void PanGestureRecognizer::touchesBegan(const Touches&)
{
    if (numberOfTouches() > size_t(m_maximumTouches) && state() == State::Possible) {
        setState(State::Failed);
        return;
    }
    m_origin = m_previous = windowLocation();
    m_previousTime = dispatch::RunLoop::main().now();
}

void PanGestureRecognizer::touchesMoved(const Touches&)
{
    Point now = windowLocation();
    double time = dispatch::RunLoop::main().now();
    // Two moves with the same clock reading would divide by zero, so in that case the last
    // velocity is kept.
    if (time > m_previousTime)
        m_velocity = {(now.x - m_previous.x) / (time - m_previousTime),
                      (now.y - m_previous.y) / (time - m_previousTime)};
    m_previous = now;
    m_previousTime = time;
    if (state() == State::Possible) {
        // Example: with the origin at (100, 100) and the fingers at (106, 107), the distance is
        // about 9.2 points, under 10, so the pan stays possible.
        if (numberOfTouches() < size_t(m_minimumTouches)
            || std::hypot(now.x - m_origin.x, now.y - m_origin.y) < hysteresis)
            return;
        setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches)
{
    // Lifts are ignored while other fingers are still down.
    if (numberOfTouches() > touches.size())
        return;
    if (state() == State::Possible)
        setState(State::Failed);
    else if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
}

void PanGestureRecognizer::reset() { m_velocity = {}; }

}
