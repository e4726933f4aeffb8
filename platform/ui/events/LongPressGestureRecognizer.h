/*
 * Declares the long-press recogniser's tuning: how long the fingers must stay down, how far they
 * may drift in that time, and how many fingers make the press.
 */
#pragma once
#include "platform/ui/events/GestureRecognizer.h"

namespace ui {

// Fingers held still for `minimumPressDuration`: begins then, changes as they move, ends when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    // Values below one become one, so a count of 0 or -3 asks for a single finger.
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches < 1 ? 1 : touches; }

protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

private:
    double m_minimumPressDuration = 0.5;
    double m_allowableMovement = 10;
    int m_touchesRequired = 1;
    // The window location when the required fingers came down; drift is measured from here.
    Point m_start;
};

}
