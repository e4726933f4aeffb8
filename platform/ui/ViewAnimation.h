#pragma once
#include <functional>

namespace ui {

// A view animation as the platform runs it, seen from the model: the changes take effect at once (what is
// drawn and hit-tested is the end state), and the completion runs, told the animation finished, once the delay
// and the duration have passed on the run loop's clock.
void animate(double duration, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {}, double delay = 0);

}
