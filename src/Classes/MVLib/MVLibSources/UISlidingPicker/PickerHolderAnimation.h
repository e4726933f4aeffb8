#pragma once
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>

// How both pickers bring their holder on screen and take it off again.

// The rounded showing's frames: the holder is the shown rectangle grown by `grow` on each side (width on the
// left and right, height above and below); the picker's grid sits at the growth inside it, as high as the
// rectangle and as wide as it less the vertical growth.
Rect pickerRoundedHolderFrame(const Rect& shown, Size grow);
Rect pickerRoundedGridFrame(const Rect& shown, Size grow);

// Type 1 slides the holder in from the left (alpha 1) to `target` in 0.5 s; type 2 puts it at `target` and
// fades it in over 0.2 s; `done` follows the animation.
void animatePickerHolderIn(const std::shared_ptr<ui::View>& holder, int animationType, const Rect& target,
                           std::function<void(bool)> done);

// Type 1 slides the holder out to the left in 0.5 s, any other type fades it out in 0.2 s; `done` follows the
// animation.
void animatePickerHolderOut(const std::shared_ptr<ui::View>& holder, int animationType, std::function<void(bool)> done);
