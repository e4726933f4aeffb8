/*
 * Builds a custom alert panel. The layout is computed from the title, the message and the button
 * count against the screen size, then the labels and buttons are placed on a stretched background
 * picture. One or two buttons share one row; more are stacked, with a cancel button at index 0
 * pinned to the bottom. A press starts dismissal once and reports the index through finishPress
 * after a short delay.
 */
#include "src/Classes/PZAlertView/PZAlertView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIButtonExt.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include <algorithm>
#include <cmath>

namespace {

// Height of one button, and the step between stacked buttons.
constexpr double buttonHeight = 43;
Font titleFont() { return Font::named("HelveticaNeue-Bold", 16); }
Font messageFont() { return Font::named("HelveticaNeue", 14); }
// Rounds up after narrowing to float, e.g. 20.3 becomes 21.
double ceilSingle(double value) { return double(std::ceil(float(value))); }

// The platform's stretchable picture: the caps kept, the one pixel after them stretched.
Image stretchable(const Image& image, double leftCap, double topCap)
{
    // A null picture is returned unchanged. Insets run top, left, bottom, right: e.g. a 60 by 40
    // picture with caps 30 and 20 keeps 30 left, 20 top, 29 right and 19 bottom, stretching one
    // pixel each way; negative remainders are held at zero.
    if (image.isNull())
        return image;
    Size size = image.size();
    return image.resizableWithCapInsets(
        {topCap, leftCap, std::max(0.0, size.height - topCap - 1), std::max(0.0, size.width - leftCap - 1)});
}

}

// The active button defaults to index 1 when there are exactly two actions, and to 0 otherwise; -1
// asks for that default. The active button later gets the cancel-style background.
PZAlertView::PZAlertView(const std::string& title, const std::string& message, int tag,
                         std::vector<PZAlertAction> otherActions, std::optional<PZAlertAction> cancelAction,
                         int32_t activeButtonIndex)
    : PZQueuedAlert(title, message, tag, std::move(otherActions), std::move(cancelAction), {})
{
    size_t n = m_actions.size();
    m_activeButton = activeButtonIndex != -1 ? activeButtonIndex : (n == 2 ? 1 : 0);
}

// Construction goes through create so the alert is owned by a shared_ptr, which dismissal needs
// for shared_from_this; the delegate is held weakly.
std::shared_ptr<PZAlertView> PZAlertView::create(const std::string& title, const std::string& message,
                                                 std::weak_ptr<PZAlertViewDelegate> delegate, int tag,
                                                 std::vector<PZAlertAction> buttonActions,
                                                 std::optional<PZAlertAction> cancelAction, int32_t activeButtonIndex)
{
    std::shared_ptr<PZAlertView> alert(
        new PZAlertView(title, message, tag, std::move(buttonActions), std::move(cancelAction), activeButtonIndex));
    alert->m_delegate = std::move(delegate);
    return alert;
}

// Title-based form: the titles become plain actions without blocks, and the active button takes
// its default.
std::shared_ptr<PZAlertView> PZAlertView::create(const std::string& title, const std::string& message,
                                                 std::weak_ptr<PZAlertViewDelegate> delegate, int tag,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 const std::vector<std::string>& otherButtonTitles)
{
    return create(title, message, std::move(delegate), tag, actionsFromTitles(otherButtonTitles),
                  actionFromTitle(cancelButtonTitle), -1);
}

// Creates the alert and hands it to showAndRelease; nothing is returned to the caller.
void PZAlertView::showWithTitle(const std::string& title, const std::string& message,
                                std::weak_ptr<PZAlertViewDelegate> delegate, int tag,
                                std::optional<std::string> cancelButtonTitle,
                                const std::vector<std::string>& otherButtonTitles)
{
    showAndRelease(create(title, message, std::move(delegate), tag, std::move(cancelButtonTitle), otherButtonTitles));
}

// Works out every rect before any view exists; the panel is 270 wide and its height is the title,
// the message and the buttons plus fixed gaps. E.g. a title measuring 20 gives T = 26; a 40-point
// message with two buttons (B = 43) puts the buttons at y 117 and makes the panel 180 high.
void PZAlertView::computeLayout()
{
    Rect screen = ui::Screen::main().bounds();
    double shorter = std::min(screen.width(), screen.height());
    size_t n = m_actions.size();

    double titleHeight = ui::measureText(title(), titleFont(), 250).height;
    m_titleRect = {10, 20, 250, ceilSingle(titleHeight + 6)};
    double T = m_titleRect.height();

    // Two buttons share a row at 120 wide each. Any other count gives 250-wide buttons stacked 43
    // apart, with 10 extra before a cancel button when there are three or more.
    m_buttonSize = {n == 2 ? 120.0 : 250.0, buttonHeight};
    double B = n == 2 ? buttonHeight : double(n) * buttonHeight + (hasCancelAction() && n > 2 ? 10 : 0);

    double measured = ceilSingle(ui::measureText(message(), messageFont(), 230).height);
    // The message is cut short, never the buttons: its height is capped at the screen's shorter
    // side less the title, the buttons and their margins. E.g. with a 320-point side, T = 26 and B
    // = 43, the cap is 186.
    double M = std::min(measured, shorter - (T + 25) - (B + 40));
    m_messageRect = {20, T + 28, 230, M};

    m_buttonsRect = {10, T + 25 + M + 26, 250, B};
    m_totalSize = {270, m_buttonsRect.maxY() + 20};
}

// Makes one button whose tag is its action index, which the press handler reads back as the
// clicked index. Every button shares the highlighted background.
std::shared_ptr<ui::Button> PZAlertView::alertButtonWithTitle(const std::string& title, bool active, int index)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleTopMargin);
    button->setExclusiveTouch(true);
    UIButtonExt::setTitleExt(*button, title, UIButtonExt::AllStates);
    button->titleLabel().setFont(titleFont());
    UIButtonExt::setTitleColorExt(*button, Color::white(1), UIButtonExt::AllStates);
    UIButtonExt::setTitleShadowColorExt(*button, Color::black().withAlpha(0.5), UIButtonExt::AllStates);
    button->setTitleShadowColor(Color::clear(), ui::ControlState::Highlighted);
    button->titleLabel().setShadowOffset({0, -1});
    // Backgrounds stretch from their middle, with caps of half the picture's size, truncated.
    auto background = [](const char* name) {
        Image image = UIImageExt::imageNamedNC(name);
        return stretchable(image, double(int(image.size().width / 2)), double(int(image.size().height / 2)));
    };
    UIButtonExt::setBackgroundImageExt(
        *button, background(active ? "AlertPanelCancelButtonBackground.png" : "AlertPanelButtonBackground.png"),
        UIButtonExt::AllStates);
    UIButtonExt::setBackgroundImageExt(*button, background("AlertPanelButtonBackground_Highlighted.png"),
                                       UIButtonExt::Highlighted);
    button->setTag(index);

    // These handlers clear the control's background colour on each touch change, leaving only the
    // pictures visible.
    auto clear = [](ui::Control& control) { control.setBackgroundColor(Color::clear()); };
    using namespace ui::ControlEvent;
    // A release inside the button reports its tag as the clicked index; repeat presses are dropped
    // by dismissWithClickedButtonIndex.
    button->addAction(TouchUpInside, [this](ui::Control& control) {
        dismissWithClickedButtonIndex(control.tag(), true);
        control.setBackgroundColor(Color::clear());
    });
    button->addAction(TouchDown | TouchDownRepeat | TouchDragInside | TouchDragEnter, clear);
    button->addAction(TouchDragOutside | TouchDragExit | TouchUpOutside | TouchCancel, clear);
    return button;
}

// Must call computeLayout first, because the panel size, label frames and button positions all
// come from the rects it sets. The background stretches to the panel bounds with 30-point caps.
void PZAlertView::buildControls()
{
    computeLayout();
    setFrame({{0, 0}, m_totalSize});
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);

    m_background =
        std::make_shared<ui::ImageView>(stretchable(UIImageExt::imageNamedNC("AlertPanelBackground2.png"), 30, 30));
    m_background->setFrame(bounds());
    m_background->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_background);

    auto makeLabel = [](const Rect& frame, const Font& font, const std::string& text) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setNumberOfLines(0);
        label->setFont(font);
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(Color::white(1));
        label->setShadowColor(Color::black().withAlpha(0.5));
        label->setShadowOffset({0, -1});
        label->setText(text);
        return label;
    };
    m_titleLabel = makeLabel(m_titleRect, titleFont(), title());
    m_titleLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(m_titleLabel);
    m_messageLabel = makeLabel(m_messageRect, messageFont(), message());
    m_messageLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_messageLabel);

    size_t n = m_actions.size();
    int cancelOffset = hasCancelAction() ? 1 : 0;
    double height = m_totalSize.height;
    // One or two buttons share the bottom row, each 130 points further right. With more, a cancel
    // at index 0 is pinned 63 above the panel bottom, and the rest stack from the top of the
    // button area, shifted up one slot to close the cancel's gap. E.g. three buttons with a cancel
    // put 1 and 2 at buttonsRect.y and +43, and the cancel at +96.
    for (size_t i = 0; i < n; ++i) {
        Rect frame;
        if (n <= 2) {
            frame = {10 + double(i) * (m_buttonSize.width + 10), height - 63, m_buttonSize.width, m_buttonSize.height};
        } else if (hasCancelAction() && i == 0) {
            frame = {10, height - 63, m_buttonSize.width, m_buttonSize.height};
        } else {
            frame = {10, m_buttonsRect.y() + double(int(i) - cancelOffset) * buttonHeight, m_buttonSize.width,
                     m_buttonSize.height};
        }
        auto button = alertButtonWithTitle(titleFromAction(m_actions[i]), int(i) == m_activeButton, int(i));
        button->setFrame(frame);
        m_buttons.push_back(button);
        addSubview(button);
    }
}

void PZAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool)
{
    if (isBeingDismissed())
        return;
    setDismissing();
    auto self = std::static_pointer_cast<PZAlertView>(shared_from_this());
    dispatch::mainQueue().after(0.1, [self, buttonIndex] { self->finishPress(buttonIndex); });
}

// Reports the press to the delegate if it still exists; if the delegate has been released, nothing
// is sent.
void PZAlertView::tellDelegate(int buttonIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
}
