#pragma once
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/TextField.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// The system's alert: the same modal panel, with its own delegate, told apart by its tag, and optionally one
// or two text fields for typed answers.
class AlertView : public AlertPanelView {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});

    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
    AlertViewDelegate* delegate() const { return m_delegate.lock().get(); }
    // The first button that is not the cancel button, or -1.
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text fields of the input styles (login: 0 the login, 1 the password), or null.
    TextField* textFieldAtIndex(int index) const;

    void layoutSubviews() override;

protected:
    double accessoryHeight() const override;
    void tellClicked(int index) override;
    void tellWillPresent() override;
    void tellDidPresent() override;
    void tellWillDismiss(int index) override;
    void tellDidDismiss(int index) override;

private:
    std::weak_ptr<AlertViewDelegate> m_delegate;
    AlertViewStyle m_style = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> m_textFields;
};

}
