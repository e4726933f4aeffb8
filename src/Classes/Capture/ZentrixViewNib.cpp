/*
 * Builds the capture screen's view tree in code from the given bounds and returns the views as a
 * ZentrixViewNib of outlets. Each view goes through outlet, which creates it, sets its
 * accessibility identifier and starting visibility, and adds it to a parent. The result is a tree
 * of the root view, the full-size vholder over it, the controls inside vholder, and the saving
 * panel nested three deep. Frames are worked out once from the bounds' width and height, and a few
 * views also get autoresizing masks.
 */
#include "src/Classes/Capture/ZentrixViewNib.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"

#include <type_traits>

namespace {

// Stretch in both directions with the parent; only the root view and vholder use it, and both
// start at the full bounds.
constexpr uint32_t fill = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;

// Buttons are created through ui::Button::create with the Custom type, and any other view type is
// constructed from its frame. if constexpr drops the branch not taken, so each instantiation
// compiles only the call that is valid for its type.
template<typename T>
std::shared_ptr<T> make(const Rect& frame)
{
    if constexpr (std::is_same_v<T, ui::Button>)
        return ui::Button::create(ui::ButtonType::Custom, frame);
    else
        return std::make_shared<T>(frame);
}

// Returns the new view already added to parent, so the parent holds it among its subviews and the
// nib keeps its own shared pointer for later access.
template<typename T>
std::shared_ptr<T> outlet(ui::View& parent, const Rect& frame, const char* identifier, bool hidden)
{
    auto view = make<T>(frame);
    view->setAccessibilityIdentifier(identifier);
    view->setHidden(hidden);
    parent.addSubview(view);
    return view;
}

}

ZentrixViewNib ZentrixViewNib::build(const Rect& bounds)
{
    ZentrixViewNib nib;
    const double w = bounds.width(), h = bounds.height();
    nib.view = std::make_shared<ui::View>(bounds);
    // The screen's own view takes the preview's taps (focus, lock, boxes).
    nib.view->setAccessibilityIdentifier("captureScreen");
    nib.view->setBackgroundColor(Color::black());
    nib.view->setAutoresizingMask(fill);

    // Over the preview: where it holds no control, a finger reaches the point boxes on the preview under it.
    nib.vholder = outlet<UIElementsHolderView>(*nib.view, bounds, "vholder", false);
    nib.vholder->setAutoresizingMask(fill);

    // Hidden at first, 96 points from the top across the full width; the flexible width and bottom
    // margin keep it pinned to the top edge when the width changes.
    nib.lblStatus = outlet<ui::Label>(*nib.vholder, {0, 96, w, 20}, "lblStatus", true);
    nib.lblStatus->setTextAlignment(TextAlignment::Center);
    nib.lblStatus->setTextColor(Color::white(1));
    nib.lblStatus->setFont(Font::named("TradeGothicLTCom-BdCn20", 15));
    nib.lblStatus->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);

    // Starts hidden in the bottom-left corner, 60 points up from the bottom edge. lblCount and
    // reviewsButton both fill its whole 50 by 30 frame, so they show only when the container does.
    nib.countContainer = outlet<ui::View>(*nib.vholder, {20, h - 60, 50, 30}, "countContainer", true);
    nib.lblCount = outlet<ui::Label>(*nib.countContainer, {0, 0, 50, 30}, "lblCount", false);
    nib.lblCount->setTextAlignment(TextAlignment::Center);
    nib.lblCount->setTextColor(Color::white(1));
    nib.reviewsButton = outlet<ui::Button>(*nib.countContainer, {0, 0, 50, 30}, "reviewsButton", false);

    // Both this button and moreButton centre at h - 125 (684 + 35 and 697 + 22 on an
    // 844-point-high bounds); at 390 wide this one sits at x 160 and moreButton at x 326.
    nib.btnStop = outlet<ui::Button>(*nib.vholder, {w / 2 - 35, h - 160, 70, 70}, "btnStop", true);
    // Level with the shutter, across from the library button, so that the shutter row never covers it.
    nib.moreButton = outlet<ui::Button>(*nib.vholder, {w - 64, h - 147, 44, 44}, "moreButton", false);
    nib.moreButton->setImage(ui::imageNamed("more_icon.png"), ui::ControlState::Normal);
    nib.moreButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    // Its right edge lands 20 points in from the screen's right edge (w - 290 + 270); CaptureTorch
    // hides it again after each torch change.
    nib.torchFlashButtonsView = outlet<ui::View>(*nib.vholder, {w - 290, 90, 270, 44}, "torchFlashButtonsView", true);
    nib.animatorView = outlet<ui::View>(*nib.vholder, bounds, "animatorView", true);
    // The saving panel is 280 by 120 and centred on the bounds; the inner box and the background
    // picture fill it completely.
    nib.viewTSClone = outlet<ui::View>(*nib.vholder, {w / 2 - 140, h / 2 - 60, 280, 120}, "viewTSClone", true);
    nib.viewTSCloneIn = outlet<ui::View>(*nib.viewTSClone, {0, 0, 280, 120}, "viewTSCloneIn", false);
    nib.imgViewTSBG = outlet<ui::ImageView>(*nib.viewTSCloneIn, {0, 0, 280, 120}, "imgViewTSBG", false);
    nib.lblTSTitle = outlet<ui::Label>(*nib.viewTSCloneIn, {10, 16, 260, 40}, "lblTSTitle", false);
    nib.lblTSTitle->setTextAlignment(TextAlignment::Center);
    // "Saving 3000 Photos to Camera Roll" is wider than the panel at the label's size: it shrinks to fit.
    nib.lblTSTitle->setAdjustsFontSizeToFitWidth(true);
    // The title may shrink to half its font size and no further.
    nib.lblTSTitle->setMinimumScaleFactor(0.5);
    nib.btnTSCancel = outlet<ui::Button>(*nib.viewTSCloneIn, {90, 66, 100, 40}, "btnTSCancel", false);
    // A 120-point square centred on the bounds; CaptureShooting::showCountDownImage shows it only
    // while an image name is set.
    nib.countDownImageView =
        outlet<ui::ImageView>(*nib.vholder, {w / 2 - 60, h / 2 - 60, 120, 120}, "countDownImageView", true);
    // Its top is at h/2 + 70, which leaves 10 points below the count-down image's bottom edge at
    // h/2 + 60.
    nib.cancelButton = outlet<ui::Button>(*nib.vholder, {w / 2 - 50, h / 2 + 70, 100, 40}, "cancelButton", true);
    nib.cancelButton->setTitle("Cancel", ui::ControlState::Normal);
    return nib;
}
