/*
 * Builds the dark bordered button in one of two ways: from a given frame, or at a fixed
 * device-dependent size with an icon chosen by type. Both factories call updateButtonLayout right
 * after construction, and that call fixes the height and applies the look. The device kind is read
 * again on each call, so the factory size and the layout height always agree.
 */
#include "src/RoundBlackButton.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

RoundBlackButton::RoundBlackButton(const Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {}

std::shared_ptr<RoundBlackButton> RoundBlackButton::fromInterface(const Rect& frame)
{
    auto button = std::make_shared<RoundBlackButton>(frame);
    button->updateButtonLayout();
    return button;
}

std::shared_ptr<RoundBlackButton> RoundBlackButton::withIconType(int32_t type)
{
    bool pad = ui::Device::current().isPad();
    // The width is nonzero, so updateButtonLayout keeps it: 62 or 31, the same value its
    // zero-width fallback would pick.
    auto button = std::make_shared<RoundBlackButton>(pad ? Rect{0, 0, 62, 40} : Rect{0, 0, 31, 20});
    button->updateButtonLayout();
    // The icon stays null for None and for any value outside the switch, and such a button is
    // returned laid out but without an image.
    const char* icon = nullptr;
    switch (type) {
    case Plus: icon = "plus_wide_icon"; break;
    case Close: icon = "x_icon"; break;
    case Camera: icon = "camera_icon"; break;
    case FrontCamera: icon = "front_cam_icon"; break;
    case Settings: icon = "setting_icon"; break;
    case FlashOff: icon = "003-01-flash-off.png"; break;
    default: break;
    }
    if (!icon)
        return button;
    Image image = ui::imageNamed(icon);
    button->setImage(image, ui::ControlState::Normal);
    // Equal insets on all four sides shrink only the close icon inside the button.
    if (type == Close) {
        double inset = pad ? 10.5 : 5;
        button->setImageEdgeInsets({inset, inset, inset, inset});
    }
    // The same image is set for Selected, so toggling the button's selected state does not swap
    // the icon.
    if (type == FlashOff)
        button->setImage(image, ui::ControlState::Selected);
    return button;
}

void RoundBlackButton::updateButtonLayout()
{
    bool pad = ui::Device::current().isPad();
    Rect f = frame();
    // A zero width falls back to the device width. For example, frame {10, 10, 0, 0} on a phone
    // becomes {10, 10, 31, 20}.
    double width = f.width() == 0 ? (pad ? 62 : 31) : f.width();
    setFrame({f.x(), f.y(), width, pad ? 40.0 : 20.0});

    for (uint32_t state : {ui::ControlState::Normal, ui::ControlState::Highlighted}) {
        setTitleShadowColor(Color::clear(), state);
        setTitleColor(Color::white(1), state);
    }
    titleLabel().setShadowOffset({0, 1});
    titleLabel().setFont(Utils::defaultFontForMainScreenLabels());

    // 40/255 is about 0.157, a near-black grey drawn at 75% alpha.
    double grey = double(40.0f / 255.0f);
    setBackgroundColor(Color::rgba(grey, grey, grey).withAlpha(0.75));
    // This must run after setFrame because it reads the new height: about 7 on a phone (20 × 0.35)
    // and about 14 on a tablet (40 × 0.35).
    layer().setCornerRadius(bounds().height() * double(0.35f));
    layer().setBorderColor(Color::white(1));
    layer().setBorderWidth(pad ? 2 : 1);
    // Clipping keeps the background, image and title inside the rounded corners.
    setClipsToBounds(true);
    setShowsTouchWhenHighlighted(true);
}
