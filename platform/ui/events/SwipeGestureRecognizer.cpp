/*
 * Touch-down records the start and arms a timer that fails the swipe if it is still undecided
 * after `maximumDuration`. The first move that reaches `minimumDistance` along its dominant axis
 * decides the swipe.
 */
#include "platform/ui/events/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const Touches&)
{
    if (numberOfTouches() > 1) {
        setState(State::Failed);
        return;
    }
    m_start = windowLocation();
    startTimer(maximumDuration, [this] {
        if (state() == State::Possible)
            setState(State::Failed);
    });
}

void SwipeGestureRecognizer::touchesMoved(const Touches&)
{
    Point p = windowLocation();
    double dx = p.x - m_start.x, dy = p.y - m_start.y;
    bool horizontal = std::abs(dx) >= std::abs(dy);
    double along = horizontal ? std::abs(dx) : std::abs(dy);
    double across = horizontal ? std::abs(dy) : std::abs(dx);
    if (along < minimumDistance)
        return;
    uint32_t stroke = horizontal ? (dx > 0 ? SwipeDirection::Right : SwipeDirection::Left)
                                 : (dy > 0 ? SwipeDirection::Down : SwipeDirection::Up);
    // Example: dx 60 and dy 20 make a rightward stroke with 20 across against a limit of 30, so it
    // is recognised if Right is allowed; dy 40 would fail.
    setState((stroke & m_direction) && across <= along / 2 ? Recognized : State::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const Touches&)
{
    if (state() == State::Possible)
        setState(State::Failed);
}

}
