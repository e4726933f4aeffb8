/*
 * Places the picker's holder view and animates it: two frame helpers for the rounded showing, plus
 * in and out animations that either slide or fade.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerHolderAnimation.h"

#include "platform/ui/views/ViewAnimation.h"

namespace {
constexpr double slideSeconds = 0.5;
constexpr double fadeSeconds = 0.2;
}

// Shown (10, 20, 300, 400) grown by (5, 8) gives (5, 12, 310, 416).
Rect pickerRoundedHolderFrame(const Rect& shown, Size grow)
{
    return {shown.x() - grow.width, shown.y() - grow.height, shown.width() + 2 * grow.width,
            shown.height() + 2 * grow.height};
}

// The grid's frame is in the holder's coordinates, so its origin is the growth itself.
Rect pickerRoundedGridFrame(const Rect& shown, Size grow)
{
    return {grow.width, grow.height, shown.width() - grow.height, shown.height()};
}

void animatePickerHolderIn(const std::shared_ptr<ui::View>& holder, int animationType, const Rect& target,
                           std::function<void(bool)> done)
{
    // Starts one full width left of the origin at the target's y, so it slides in from beyond the
    // left edge.
    if (animationType == 1) {
        holder->setAlpha(1);
        holder->setFrame({-target.width(), target.y(), target.width(), target.height()});
        ui::animate(
            slideSeconds, [holder, target] { holder->setFrame(target); }, std::move(done));
    } else {
        // Any type other than 1 fades in at the target, starting from alpha 0.
        holder->setFrame(target);
        holder->setAlpha(0);
        ui::animate(
            fadeSeconds, [holder] { holder->setAlpha(1); }, std::move(done));
    }
}

void animatePickerHolderOut(const std::shared_ptr<ui::View>& holder, int animationType, std::function<void(bool)> done)
{
    if (animationType == 1) {
        // Ends one own width left of the origin, keeping its y and size; alpha is left as it is.
        Rect away = holder->frame();
        away.origin.x = -away.width();
        ui::animate(
            slideSeconds, [holder, away] { holder->setFrame(away); }, std::move(done));
    } else {
        ui::animate(
            fadeSeconds, [holder] { holder->setAlpha(0); }, std::move(done));
    }
}
