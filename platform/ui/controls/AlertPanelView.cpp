/*
 * Implements the modal alert panel. Construction builds the title and message labels and one
 * button plus one separator per title. layoutSubviews stacks title, message, a subclass's
 * accessory area and buttons, then resizes the panel about its centre. show puts the panel in a
 * window of its own at alert level, and dismissal fades that window, restores the previous key
 * window and tells the delegate through the virtual tell methods. A process-wide list of shown
 * alerts holds a strong reference from show until finishDismissal, which keeps an alert alive
 * while on screen.
 */
#include "platform/ui/controls/AlertPanelView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/drawing/TextMetrics.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double margin = 16;
// Labels and the accessory area span this width: 270 - 2 * 16 = 238 points.
constexpr double contentWidth = AlertPanelView::width - 2 * margin;
Font titleFont() { return Font::boldSystemFont(17); }
Font messageFont() { return Font::systemFont(13); }

std::vector<std::shared_ptr<AlertPanelView>>& shownAlerts()
{
    // Never destroyed: the exit does not tear down the alerts still shown, and a screen that goes last may still
    // dismiss one.
    static auto* alerts = new std::vector<std::shared_ptr<AlertPanelView>>;
    return *alerts;
}

}

AlertPanelView::AlertPanelView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
                               std::vector<std::string> otherButtonTitles)
    : View({0, 0, width, 120}),
      m_title(std::move(title)),
      m_message(std::move(message)),
      m_titleLabel(std::make_shared<Label>()),
      m_messageLabel(std::make_shared<Label>())
{
    setBackgroundColor(Color::white(0.97));
    layer().setCornerRadius(13);
    setClipsToBounds(true);
    // Title and message labels get the same setup; zero lines lets them wrap, and layoutSubviews
    // gives them their measured height.
    for (auto& [label, font, text] :
         {std::tuple{m_titleLabel, titleFont(), m_title}, std::tuple{m_messageLabel, messageFont(), m_message}}) {
        label->setFont(font);
        label->setText(text);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        addSubview(label);
    }
    // The cancel button is added first so it takes index 0, and m_cancelButtonIndex is set before
    // makeButton reads it to choose the bold font.
    if (cancelButtonTitle) {
        m_cancelButtonIndex = 0;
        addButtonWithTitle(*cancelButtonTitle);
    }
    for (auto& title : otherButtonTitles)
        addButtonWithTitle(title);
}

AlertPanelView::~AlertPanelView() = default;

void AlertPanelView::setTitle(std::string title)
{
    m_title = std::move(title);
    m_titleLabel->setText(m_title);
    setNeedsLayout();
}

void AlertPanelView::setMessage(std::string message)
{
    m_message = std::move(message);
    m_messageLabel->setText(m_message);
    setNeedsLayout();
}

std::shared_ptr<Button> AlertPanelView::makeButton(const std::string& title, int index)
{
    auto button = Button::create(ButtonType::System);
    button->setTitle(title, ControlState::Normal);
    button->titleLabel().setFont(index == m_cancelButtonIndex ? Font::boldSystemFont(17) : Font::systemFont(17));
    // The tag is how onButtonPress learns the index; indices stay stable because buttons are only
    // appended.
    button->setTag(index);
    button->setAccessibilityIdentifier("alert." + title);
    // Goes through the virtual onButtonPress so a subclass can replace what a press does.
    button->addAction(ControlEvent::TouchUpInside,
                      [this](Control& control) { onButtonPress(static_cast<Button&>(control)); });
    return button;
}

int AlertPanelView::addButtonWithTitle(std::string title)
{
    int index = int(m_buttons.size());
    auto button = makeButton(title, index);
    m_buttons.push_back(button);
    addSubview(button);
    // Each button has a separator at the same index; layout makes it a hairline on the button's
    // top edge, or its left edge for the second of two side-by-side buttons.
    auto separator = std::make_shared<View>();
    separator->setBackgroundColor(Color::white(0.8));
    separator->setUserInteractionEnabled(false);
    m_separators.push_back(separator);
    addSubview(separator);
    setNeedsLayout();
    return index;
}

void AlertPanelView::setCancelButtonIndex(int index)
{
    // An out-of-range index becomes -1, meaning no cancel button; all fonts are then reset so only
    // the new cancel button is bold.
    m_cancelButtonIndex = index >= 0 && index < numberOfButtons() ? index : -1;
    for (int i = 0; i < numberOfButtons(); ++i)
        m_buttons[size_t(i)]->titleLabel().setFont(i == m_cancelButtonIndex ? Font::boldSystemFont(17)
                                                                            : Font::systemFont(17));
    setNeedsLayout();
}

std::string AlertPanelView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons()
        ? m_buttons[size_t(index)]->titleForState(ControlState::Normal).value_or("")
        : std::string{};
}

Button* AlertPanelView::buttonAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? m_buttons[size_t(index)].get() : nullptr;
}

void AlertPanelView::setMaxHeight(double height)
{
    m_maxHeight = height;
    setNeedsLayout();
}

void AlertPanelView::setButtonLayout(AlertButtonLayout layout)
{
    m_buttonLayout = layout;
    setNeedsLayout();
}

void AlertPanelView::layoutSubviews()
{
    View::layoutSubviews();
    // Layout runs top to bottom from y: a 20-point top margin, the title, 4 points if there is a
    // title, the message, 8 plus the accessory height if any, 20, then the buttons.
    double y = 20;
    double titleHeight = m_title.empty() ? 0 : measureText(m_title, titleFont(), contentWidth).height;
    m_titleLabel->setFrame({margin, y, contentWidth, titleHeight});
    y += titleHeight + (titleHeight > 0 ? 4 : 0);

    double messageHeight = m_message.empty() ? 0 : measureText(m_message, messageFont(), contentWidth).height;
    double extra = accessoryHeight();
    size_t count = m_buttons.size();
    // Side by side applies only with exactly two buttons; otherwise each button takes a 44-point
    // row.
    bool sideBySide = m_buttonLayout == AlertButtonLayout::SideBySide && count == 2;
    double buttonsHeight = sideBySide ? buttonHeight : buttonHeight * double(count);
    double limit = m_maxHeight > 0 ? m_maxHeight : Screen::main().bounds().height() - 40;
    // Only the message shrinks to meet the limit. Example: y 45, message 500, no accessory, two
    // stacked buttons (88) and a 480-point screen (limit 440) give total 653, so the message is
    // cut by 213 to 287; it never goes below 0.
    double total = y + messageHeight + (extra > 0 ? 8 + extra : 0) + 20 + buttonsHeight;
    if (total > limit)
        messageHeight = std::max(0.0, messageHeight - (total - limit));
    m_messageLabel->setFrame({margin, y, contentWidth, messageHeight});
    y += messageHeight;
    // With no accessory the rect still records where it would start, with zero height.
    m_accessoryRect = extra > 0 ? Rect{margin, y + 8, contentWidth, extra} : Rect{margin, y, contentWidth, 0};
    y += (extra > 0 ? 8 + extra : 0) + 20;

    // Side by side in index order; stacked in index order with the cancel button last, at the bottom.
    std::vector<size_t> order;
    // Stacked, the non-cancel buttons go in index order and the cancel button last; side by side
    // all keep index order, so a cancel button at index 0 sits on the left.
    for (size_t i = 0; i < count; ++i)
        if (int(i) != m_cancelButtonIndex || sideBySide)
            order.push_back(i);
    // The cancel index must also be under the button count to be appended.
    if (m_cancelButtonIndex >= 0 && !sideBySide && size_t(m_cancelButtonIndex) < count)
        order.push_back(size_t(m_cancelButtonIndex));
    for (size_t slot = 0; slot < order.size(); ++slot) {
        size_t i = order[slot];
        // Side-by-side slots are halves of the width: slot 0 at x 0, slot 1 at x 135, each 135
        // wide.
        Rect frame = sideBySide ? Rect{width / 2 * double(slot), y, width / 2, buttonHeight}
                                : Rect{0, y + buttonHeight * double(slot), width, buttonHeight};
        m_buttons[i]->setFrame(frame);
        Rect line = sideBySide && slot == 1 ? Rect{frame.x(), frame.y(), 0.5, frame.height()}
                                            : Rect{frame.x(), frame.y(), frame.width(), 0.5};
        m_separators[i]->setFrame(line);
    }
    // The centre is kept across the bounds change so the panel grows or shrinks about where show
    // placed it; its final height is y plus the buttons' height.
    Point centre = center();
    setBounds({0, 0, width, y + buttonsHeight});
    setCenter(centre);
}

void AlertPanelView::show()
{
    // Asked for again while it fades out (Done tapped right after Cancel), it comes back once it has gone.
    if (m_visible && m_dismissing) {
        m_showAfterDismissal = true;
        return;
    }
    if (m_visible)
        return;
    // This list entry is the strong reference that keeps the alert alive until finishDismissal
    // removes it.
    auto self = std::static_pointer_cast<AlertPanelView>(shared_from_this());
    shownAlerts().push_back(self);
    m_visible = true;
    tellWillPresent();
    // Kept as a raw pointer; finishDismissal checks it is still among the application's windows
    // before using it.
    m_previousKeyWindow = Application::shared().keyWindow();
    m_window = std::make_shared<Window>(Screen::main().bounds());
    m_window->setWindowLevel(Window::levelAlert);
    m_window->setBackgroundColor(Color::black().withAlpha(0.4));
    m_window->addSubview(self);
    setCenter(m_window->bounds().center());
    // Centred still when the interface turns.
    setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin
                        | Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    // Made key so the alert window receives typing, such as into its text fields.
    m_window->makeKeyAndVisible();
    m_window->layoutIfNeeded();
    std::weak_ptr<AlertPanelView> weak = self;
    // didPresent is told once fadeDuration has passed, and only if the alert is still up and not
    // on its way out; the weak capture does not keep the alert alive.
    dispatch::mainQueue().after(fadeDuration, [weak] {
        if (auto alert = weak.lock(); alert && alert->m_visible && !alert->m_dismissing)
            alert->tellDidPresent();
    });
}

void AlertPanelView::onButtonPress(Button& button)
{
    int index = button.tag();
    tellClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertPanelView::dismissWithClickedButtonIndex(int index, bool animated)
{
    // Calls while hidden or already dismissing do nothing, so a dismissal under way keeps its
    // first index.
    if (!m_visible || m_dismissing)
        return;
    m_dismissing = true;
    tellWillDismiss(index);
    // Without animation the alert leaves at once, within this call.
    if (!animated) {
        finishDismissal(index);
        return;
    }
    // The window's alpha drops to 0 and finishDismissal runs after fadeDuration; the strong
    // capture keeps the alert alive until then.
    m_window->setAlpha(0);
    auto self = std::static_pointer_cast<AlertPanelView>(shared_from_this());
    dispatch::mainQueue().after(fadeDuration, [self, index] { self->finishDismissal(index); });
}

void AlertPanelView::finishDismissal(int index)
{
    // Held for the whole method, since removing the alert from its superview and from the list
    // below could otherwise drop its last reference mid-call.
    auto self = std::static_pointer_cast<AlertPanelView>(shared_from_this());
    auto& app = Application::shared();
    bool wasKey = m_window->isKeyWindow();
    removeFromSuperview();
    m_window->setHidden(true);
    // Key status moves only if the alert window held it: back to the previous key window when that
    // still exists and is not this one, otherwise the alert window resigns it.
    if (wasKey) {
        auto windows = app.windows();
        bool previousExists = std::find(windows.begin(), windows.end(), m_previousKeyWindow) != windows.end();
        if (previousExists && m_previousKeyWindow != m_window.get())
            m_previousKeyWindow->makeKeyWindow();
        else
            m_window->resignKeyWindow();
    }
    m_window.reset();
    m_previousKeyWindow = nullptr;
    m_visible = false;
    m_dismissing = false;
    // didDismiss is told after the window is released and the flags are reset.
    tellDidDismiss(index);
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
    // A show asked for during the fade runs now, building a new window before the notification is
    // posted.
    if (std::exchange(m_showAfterDismissal, false))
        show();
    NotificationCenter::defaultCenter().post(AlertPanelViewDidDismissNotification, this);
}

// Returns a copy, so callers may dismiss alerts while walking it.
std::vector<std::shared_ptr<AlertPanelView>> AlertPanelView::visibleAlerts() { return shownAlerts(); }

void AlertPanelView::tellClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertPanelViewClickedButtonAtIndex(*this, index);
}

void AlertPanelView::tellWillPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertPanelView(*this);
}

void AlertPanelView::tellDidPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentAlertPanelView(*this);
}

void AlertPanelView::tellWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertPanelViewWillDismissWithButtonIndex(*this, index);
}

void AlertPanelView::tellDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertPanelViewDidDismissWithButtonIndex(*this, index);
}

namespace {
constexpr double fieldHeight = 30;
constexpr double fieldGap = 6;
}

double AlertPanelView::textFieldsHeight(size_t count)
{
    // n fields take n * 30 plus 6 between each: three fields give 90 + 12 = 102. Zero is handled
    // first, as count - 1 would wrap around for an unsigned zero.
    return count > 0 ? double(count) * fieldHeight + double(count - 1) * fieldGap : 0;
}

void AlertPanelView::layOutTextFields(const std::vector<std::shared_ptr<TextField>>& fields) const
{
    // Reads the rect stored by the last base layoutSubviews, so call it after that.
    Rect area = accessoryRect();
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->setFrame({area.x(), area.y() + double(i) * (fieldHeight + fieldGap), area.width(), fieldHeight});
}

}
