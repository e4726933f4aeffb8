#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerHolderAnimation.h"

#include "platform/ui/ViewAnimation.h"

void animatePickerHolderOut(const std::shared_ptr<ui::View>& holder, int animationType, std::function<void(bool)> done)
{
    if (animationType == 1) {
        Rect away = holder->frame();
        away.origin.x = -away.width();
        ui::animate(
            0.5, [holder, away] { holder->setFrame(away); }, std::move(done));
    } else {
        ui::animate(
            0.2, [holder] { holder->setAlpha(0); }, std::move(done));
    }
}
