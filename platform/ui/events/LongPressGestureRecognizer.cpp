/*
 * Recognises a press held in place. Touch-down arms a timer, and drifting too far or lifting early
 * fails the press. Once the timer has begun the gesture, moves report changes and the lift ends
 * it.
 */
#include "platform/ui/events/LongPressGestureRecognizer.h"

#include <cmath>

namespace ui {

void LongPressGestureRecognizer::touchesBegan(const Touches&)
{
    // With more fingers than required, the press fails if it has not begun yet, or is cancelled if
    // it is already under way.
    if (numberOfTouches() > size_t(m_touchesRequired)) {
        setState(state() == State::Possible ? State::Failed : State::Cancelled);
        return;
    }
    if (numberOfTouches() != size_t(m_touchesRequired) || state() != State::Possible)
        return;
    m_start = windowLocation();
    // This check matters because movement or a lift may already have failed the press before the
    // timer fires.
    startTimer(m_minimumPressDuration, [this] {
        if (state() == State::Possible)
            setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const Touches&)
{
    if (state() == State::Possible) {
        Point p = windowLocation();
        if (std::hypot(p.x - m_start.x, p.y - m_start.y) > m_allowableMovement)
            setState(State::Failed);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches&)
{
    if (state() == State::Possible)
        setState(State::Failed);
    else if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
}

}
