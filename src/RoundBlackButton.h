#pragma once
#include "platform/ui/controls/Button.h"

#include <memory>

// The small round-cornered dark button with a white border, carrying an icon or a short title in the capture
// screen's label font.
class RoundBlackButton : public ui::Button {
public:
    // The icons by type.
    enum IconType : int32_t { Plus = 0, Close = 1, Camera = 2, FrontCamera = 3, Settings = 4, None = 5, FlashOff = 6 };

    // As an interface file makes it: the platform's button with the file's frame, then laid out.
    static std::shared_ptr<RoundBlackButton> fromInterface(const Rect& frame);
    // Made in code: laid out at 62 x 40 (tablet) or 31 x 20, with the type's icon for the normal state.
    static std::shared_ptr<RoundBlackButton> withIconType(int32_t type);

    explicit RoundBlackButton(const Rect& frame = {});

    // Height 40 (tablet) or 20, the width kept unless it is 0; the dark look with its white border.
    void updateButtonLayout();
};
