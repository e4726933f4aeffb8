#pragma once
#include "platform/foundation/Geometry.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// The views of the capture screen's interface file, which the screen's code reaches by outlet: the holder
// of the controls (`vholder`) with the status line; and the controls of earlier designs that the screen still
// drives but keeps out of sight, their places taken by the controls made in code (the shutter, the library
// button and its badge, the torch button).
struct ZentrixViewNib {
    std::shared_ptr<ui::View> view;   // the screen's view
    std::shared_ptr<ui::View> vholder;
    std::shared_ptr<ui::Label> lblStatus;
    std::shared_ptr<ui::View> countContainer;   // under the library button
    std::shared_ptr<ui::Label> lblCount;
    std::shared_ptr<ui::Button> reviewsButton;
    std::shared_ptr<ui::Button> btnStop;
    std::shared_ptr<ui::Button> moreButton;
    std::shared_ptr<ui::View> torchFlashButtonsView;
    std::shared_ptr<ui::View> animatorView;
    std::shared_ptr<ui::View> viewTSClone;        // the saving panel
    std::shared_ptr<ui::View> viewTSCloneIn;      // its inner box
    std::shared_ptr<ui::ImageView> imgViewTSBG;   // its background picture
    std::shared_ptr<ui::Label> lblTSTitle;
    std::shared_ptr<ui::Button> btnTSCancel;
    std::shared_ptr<ui::ImageView> countDownImageView;
    std::shared_ptr<ui::Button> cancelButton;   // cancels the count-down; nothing shows it

    static ZentrixViewNib build(const Rect& bounds);
};
