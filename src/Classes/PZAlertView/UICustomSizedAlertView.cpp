/*
 * Builds an alert drawn from pictures looked up by name in the given bundle: the title's picture
 * is the background and fixes the height, and each action's title names its button's picture.
 * Construction records the actions and whether the picture allows rotation; buildControls, called
 * by show, sizes the view and stacks the buttons up from the bottom edge; a tap goes through
 * dismissWithClickedButtonIndex, which lets only the first press on to finishPress.
 */
#include "src/Classes/PZAlertView/UICustomSizedAlertView.h"

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIButtonExt.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

UICustomSizedAlertView::UICustomSizedAlertView(const std::string& title, const std::string& message, int tag,
                                               std::vector<PZAlertAction> otherActions,
                                               std::optional<PZAlertAction> cancelAction, const Bundle& bundle)
    : PZQueuedAlert(title, message, tag, std::move(otherActions), std::move(cancelAction), {0, 0, width, 300}),
      m_picture(UIImageExt::imageNamedNC(title, bundle))
{
    for (const auto& action : m_actions)
        m_buttonPictures.push_back(UIImageExt::imageNamedNC(titleFromAction(action), bundle));
    Size size = m_picture.size();
    // Rotation is allowed unless the picture is more than 64 points taller than wide: 300 × 360
    // may rotate, 300 × 400 may not.
    setCanRotate(size.height <= size.width + 64);
}

std::shared_ptr<UICustomSizedAlertView>
UICustomSizedAlertView::create(const std::string& title, const std::string& message,
                               std::weak_ptr<UICustomSizedAlertViewDelegate> delegate, int tag,
                               std::vector<PZAlertAction> buttonActions, std::optional<PZAlertAction> cancelAction,
                               int32_t, const Bundle& bundle)
{
    // Built with new, as make_shared cannot reach the private constructor.
    std::shared_ptr<UICustomSizedAlertView> alert(
        new UICustomSizedAlertView(title, message, tag, std::move(buttonActions), std::move(cancelAction), bundle));
    alert->m_delegate = std::move(delegate);
    return alert;
}

std::shared_ptr<UICustomSizedAlertView>
UICustomSizedAlertView::create(const std::string& title, const std::string& message,
                               std::weak_ptr<UICustomSizedAlertViewDelegate> delegate, int tag,
                               std::optional<std::string> cancelButtonTitle,
                               const std::vector<std::string>& otherButtonTitles, const Bundle& bundle)
{
    return create(title, message, std::move(delegate), tag, actionsFromTitles(otherButtonTitles),
                  actionFromTitle(cancelButtonTitle), -1, bundle);
}

void UICustomSizedAlertView::showWithTitle(const std::string& title, const std::string& message,
                                           std::weak_ptr<UICustomSizedAlertViewDelegate> delegate, int tag,
                                           std::optional<std::string> cancelButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles)
{
    showAndRelease(create(title, message, std::move(delegate), tag, std::move(cancelButtonTitle), otherButtonTitles));
}

void UICustomSizedAlertView::buildControls()
{
    // The view is half the picture's height, e.g. 600 gives 300, passed through float first.
    double h = double(float(m_picture.size().height) / 2);
    setFrame({0, 0, width, h});
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    m_background = std::make_shared<ui::ImageView>(m_picture);
    m_background->setFrame({0, 0, width, h});
    m_background->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_background);

    int n = int(m_actions.size());
    for (int i = 0; i < n; ++i) {
        // k counts button slots up from the bottom: cancel takes slot 1 and the others stack above
        // it in reverse order. With cancel and two others (n = 3): cancel k = 1, others k = 3 and
        // 2, so action 1 is on top. Without cancel, n = 2: k = 2 and 1, so action 0 is on top.
        int k = hasCancelAction() ? (i == 0 ? 1 : n - i + 1) : n - i;
        // Each slot is 54 points, a 46-point button plus an 8-point gap; the lowest button spans h
        // − 58 to h − 12.
        auto button = ui::Button::create(ui::ButtonType::Custom, {10, (h - 4) - 54.0 * k, 268, 46});
        UIButtonExt::setBackgroundImageExt(*button, m_buttonPictures[size_t(i)], UIButtonExt::AllStates);
        button->setAccessibilityIdentifier(titleFromAction(m_actions[size_t(i)]));
        button->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleTopMargin);
        button->setExclusiveTouch(true);
        button->setBackgroundColor(Color::clear());
        button->setShowsTouchWhenHighlighted(true);
        // The tag is the action's index, which the handler passes on as the pressed button.
        button->setTag(i);
        button->addAction(ui::ControlEvent::TouchUpInside,
                          [this](ui::Control& control) { dismissWithClickedButtonIndex(control.tag(), true); });
        m_buttons.push_back(button);
        addSubview(button);
    }
}

void UICustomSizedAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool)
{
    // A second tap before removal, e.g. on another button, stops here, so one alert runs one block
    // and one delegate call.
    if (isBeingDismissed())
        return;
    setDismissing();
    finishPress(buttonIndex);
}

void UICustomSizedAlertView::tellDelegate(int buttonIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
}
