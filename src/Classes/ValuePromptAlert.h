#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertPanelView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <optional>
#include <string>

// A prompt on the alert package's alert: under the title a one-row table holds a plain text field and a second
// field beside it (secure when asked), or, in number mode, a single field for one typed value.
class ValuePromptAlert : public ui::AlertPanelView,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::TextFieldDelegate {
public:
    static constexpr size_t maximumLength = 35;
    static constexpr const char* cellIdentifier = "ValuePromptAlertCell";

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
    ui::TextField& plainTextField();
    ui::TextField& secretTextField();

    bool autoDismiss() const { return m_autoDismiss; }
    void setAutoDismiss(bool dismiss) { m_autoDismiss = dismiss; }
    // Makes fields created from now on secure, lifts the length limit, hides the second field without a
    // placeholder.
    bool shouldSecure() const { return m_shouldSecure; }
    void setShouldSecure(bool secure) { m_shouldSecure = secure; }
    std::optional<Color> bgColor() const { return m_bgColor; }
    void setBgColor(std::optional<Color> color) { m_bgColor = color; }
    bool forLock() const { return m_forLock; }

    void layoutSubviews() override;

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return false; }
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override
    {
        return ui::TableViewCellEditingStyle::None;
    }
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;

protected:
    void onButtonPress(ui::Button& button) override;

private:
    ValuePromptAlert(const std::string& title, std::optional<std::string> cancelButtonTitle,
                     std::optional<std::string> otherButtonTitle, std::string titlePlaceholder,
                     std::string securePlaceholder, bool forLock, bool shouldSecure);
    static std::shared_ptr<ValuePromptAlert> finish(std::shared_ptr<ValuePromptAlert> alert,
                                                    std::weak_ptr<ui::AlertPanelViewDelegate> delegate);
    std::shared_ptr<ui::TextField> makeField(const Rect& frame, const std::string& placeholder);
    void touchField(ui::TextField& field);
    void orientationDidChange();
    void appGoingToBackground();
    void resignFields();

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::TextField> m_plainTextField;
    std::shared_ptr<ui::TextField> m_secretTextField;
    std::string m_titlePlaceholder;
    std::string m_securePlaceholder;
    bool m_autoDismiss = false;
    bool m_shouldSecure = false;
    bool m_forLock = false;
    std::optional<Color> m_bgColor;
    NotificationCenter::Token m_orientationObserver = 0;
    NotificationCenter::Token m_backgroundObserver = 0;
};
