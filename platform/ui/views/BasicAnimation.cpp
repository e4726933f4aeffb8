/*
 * Turns elapsed time into the value an animation draws by folding it into one pass and easing the
 * fraction.
 */
#include "platform/ui/views/BasicAnimation.h"

#include <cmath>

namespace ui {

// Every curve keeps the ends 0 and 1; at t = 0.5, EaseIn gives 0.25 and EaseOut gives 0.75.
static double ease(TimingFunction timing, double t)
{
    switch (timing) {
    case TimingFunction::Linear: return t;
    case TimingFunction::EaseIn: return t * t;
    case TimingFunction::EaseOut: return 1 - (1 - t) * (1 - t);
    case TimingFunction::EaseInEaseOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

double BasicAnimation::valueAt(double elapsed) const
{
    if (duration <= 0 || elapsed >= totalDuration())
        return autoreverses ? fromValue : toValue;
    double pass = autoreverses ? 2 * duration : duration;
    double inPass = std::fmod(std::max(0.0, elapsed), pass);
    double t = inPass / duration;
    // The second half of an autoreversing pass runs backwards: with duration 1 and elapsed 1.5, t
    // = 1.5 folds to 0.5.
    if (t > 1)
        t = 2 - t;
    return fromValue + (toValue - fromValue) * ease(timing, t);
}

}
