#pragma once
#include <functional>

namespace ui {

class View;

// A view animation as the platform runs it, seen from the model: the changes take effect at once (what is
// drawn and hit-tested is the end state), and the completion runs, told the animation finished, once the delay
// and the duration have passed on the run loop's clock.
void animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion = {},
             double delay = 0);

// A transition of `view` (a flip from the left) as the platform runs it, seen from the model: the changes take
// effect at once, and what the view shows is redrawn at the end of the duration.
void transitionWithView(View& view, double duration, const std::function<void()>& changes);

}
