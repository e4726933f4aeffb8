/*
 * Counts taps. Each tap tracks the most fingers seen between its first touch-down and its last
 * lift, and it counts only when that number equals the required count. Between taps, a timer fails
 * the gesture if the next tap starts too late.
 */
#include "platform/ui/events/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

void TapGestureRecognizer::touchesBegan(const Touches&)
{
    // A finger landing stops the interval timer left by the previous tap.
    stopTimer();
    if (!m_tapStarted) {
        m_tapStarted = true;
        m_mostFingers = 0;
        // Movement in every tap is measured from where the first tap started.
        if (m_tapsSeen == 0)
            m_start = windowLocation();
    }
    m_mostFingers = std::max(m_mostFingers, numberOfTouches());
    if (m_mostFingers > size_t(m_touchesRequired))
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const Touches&)
{
    Point p = windowLocation();
    if (std::hypot(p.x - m_start.x, p.y - m_start.y) > allowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches)
{
    if (numberOfTouches() > touches.size())   // fingers still down: the tap is not over
        return;
    m_tapStarted = false;
    if (m_mostFingers != size_t(m_touchesRequired)) {
        setState(State::Failed);
        return;
    }
    if (++m_tapsSeen >= m_tapsRequired) {
        setState(Recognized);
        return;
    }
    startTimer(maximumIntervalBetweenTaps, [this] {
        if (state() == State::Possible)
            setState(State::Failed);
    });
}

void TapGestureRecognizer::reset()
{
    m_tapsSeen = 0;
    m_mostFingers = 0;
    m_tapStarted = false;
}

}
