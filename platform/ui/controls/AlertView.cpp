/*
 * Gives the alert panel its own delegate and optional text fields. The tell overrides send every
 * event to AlertViewDelegate in place of the panel's delegate. setAlertViewStyle rebuilds zero,
 * one or two fields; accessoryHeight reserves room for them and layoutSubviews places them in the
 * accessory rect after the base layout.
 */
#include "platform/ui/controls/AlertView.h"

namespace ui {

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : AlertPanelView(std::move(title), std::move(message), std::move(cancelButtonTitle), std::move(otherButtonTitles)),
      m_delegate(std::move(delegate))
{
}

int AlertView::firstOtherButtonIndex() const
{
    // With a cancel button at 0 and others, this is 1; with no cancel button it is 0; it is -1
    // when there are no buttons or only the cancel button.
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex())
            return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    m_style = style;
    // Old fields leave the view before new ones are made, so changing the style never leaves
    // earlier fields on the panel.
    for (auto& field : m_textFields)
        field->removeFromSuperview();
    m_textFields.clear();
    // Login style takes two fields, the other input styles one, Default none.
    int count = style == AlertViewStyle::Default ? 0 : style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto field = std::make_shared<TextField>();
        field->setBorderStyle(TextBorderStyle::Line);
        field->setBackgroundColor(Color::white(1));
        field->setFont(Font::systemFont(13));
        // The secure style hides its only field's text; in login style the second field, the
        // password, is hidden too.
        field->setSecureTextEntry(style == AlertViewStyle::SecureTextInput || i == 1);
        m_textFields.push_back(field);
        addSubview(field);
    }
    setNeedsLayout();
}

TextField* AlertView::textFieldAtIndex(int index) const
{
    return index >= 0 && size_t(index) < m_textFields.size() ? m_textFields[size_t(index)].get() : nullptr;
}

double AlertView::accessoryHeight() const { return textFieldsHeight(m_textFields.size()); }

void AlertView::layoutSubviews()
{
    AlertPanelView::layoutSubviews();
    // After the base layout, so accessoryRect is current.
    layOutTextFields(m_textFields);
}

void AlertView::tellClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::tellWillPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertView(*this);
}

void AlertView::tellDidPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentAlertView(*this);
}

void AlertView::tellWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewWillDismissWithButtonIndex(*this, index);
}

void AlertView::tellDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewDidDismissWithButtonIndex(*this, index);
}

}
