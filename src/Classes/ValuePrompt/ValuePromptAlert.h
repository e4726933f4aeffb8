#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/ValuePrompt/ValuePromptFields.h"

#include <memory>
#include <optional>
#include <string>

// A prompt on the alert package's alert: under the title a one-row table holds a plain text field and a second
// field beside it (secure when asked), or, in number mode, a single field for one typed value. The row and its
// fields are a part of their own; the alert keeps its place on screen and its buttons.
class ValuePromptAlert : public ui::AlertPanelView {
public:
    static constexpr size_t maximumLength = ValuePromptFields::maximumLength;

    // Placeholders "Title" and "Subtitle".
    static std::shared_ptr<ValuePromptAlert> create(const std::string& title,
                                                    std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                                                    std::optional<std::string> cancelButtonTitle,
                                                    std::optional<std::string> otherButtonTitle);
    static std::shared_ptr<ValuePromptAlert>
    create(const std::string& title, std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
           std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitle,
           const std::string& titleFieldPlaceholder, const std::string& secureFieldPlaceholder);
    // For the lock screen: white margin strips, and the secure flag as given.
    static std::shared_ptr<ValuePromptAlert>
    create(const std::string& title, std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
           std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitle,
           const std::string& titleFieldPlaceholder, const std::string& secureFieldPlaceholder, bool shouldSecure);
    // Number mode: no buttons (the creator adds them) and no placeholder for the second field.
    static std::shared_ptr<ValuePromptAlert> createNumberPrompt(const std::string& title,
                                                                std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                                                                const std::string& titleFieldPlaceholder,
                                                                bool shouldSecure);
    ~ValuePromptAlert() override;

    ui::TableView& tableView() { return *m_tableView; }
    // Each field is made on first access and kept.
    ui::TextField& plainTextField() { return m_fields->plainTextField(); }
    ui::TextField& secretTextField() { return m_fields->secretTextField(); }

    bool autoDismiss() const { return m_autoDismiss; }
    void setAutoDismiss(bool dismiss) { m_autoDismiss = dismiss; }
    // Makes fields created from now on secure, lifts the length limit, hides the second field without a
    // placeholder.
    bool shouldSecure() const { return m_fields->shouldSecure(); }
    void setShouldSecure(bool secure) { m_fields->setShouldSecure(secure); }
    std::optional<Color> bgColor() const { return m_fields->bgColor(); }
    void setBgColor(std::optional<Color> color) { m_fields->setBgColor(color); }
    bool forLock() const { return m_fields->forLock(); }

    void layoutSubviews() override;

protected:
    void onButtonPress(ui::Button& button) override;

private:
    ValuePromptAlert(const std::string& title, std::optional<std::string> cancelButtonTitle,
                     std::optional<std::string> otherButtonTitle, std::string titlePlaceholder,
                     std::string securePlaceholder, bool forLock, bool shouldSecure);
    static std::shared_ptr<ValuePromptAlert> finish(std::shared_ptr<ValuePromptAlert> alert,
                                                    std::weak_ptr<ui::AlertPanelViewDelegate> delegate);
    void orientationDidChange();
    void appGoingToBackground();

    std::shared_ptr<ui::TableView> m_tableView;
    const std::shared_ptr<ValuePromptFields> m_fields;
    bool m_autoDismiss = false;
    NotificationCenter::Token m_orientationObserver = 0;
    NotificationCenter::Token m_backgroundObserver = 0;
};
