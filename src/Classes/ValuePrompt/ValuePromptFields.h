#pragma once
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/TableView.h"

#include <memory>
#include <optional>
#include <string>

// The one row of a value prompt: a plain text field and a second field beside it (secure when asked, left out
// when secure without a placeholder), between margin strips; typing stops at the length limit unless secure.
class ValuePromptFields : public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public ui::TextFieldDelegate,
                          public std::enable_shared_from_this<ValuePromptFields> {
public:
    static constexpr size_t maximumLength = 35;
    static constexpr const char* cellIdentifier = "ValuePromptAlertCell";

    // `forLock`: white margin strips.
    ValuePromptFields(std::string titlePlaceholder, std::string securePlaceholder, bool forLock, bool shouldSecure)
        : m_titlePlaceholder(std::move(titlePlaceholder)),
          m_securePlaceholder(std::move(securePlaceholder)),
          m_shouldSecure(shouldSecure),
          m_forLock(forLock)
    {
    }

    // Each field is made on first access and kept.
    ui::TextField& plainTextField();
    ui::TextField& secretTextField();
    // Both fields give up the keyboard.
    void resignFields();

    bool shouldSecure() const { return m_shouldSecure; }
    void setShouldSecure(bool secure) { m_shouldSecure = secure; }
    std::optional<Color> bgColor() const { return m_bgColor; }
    void setBgColor(std::optional<Color> color) { m_bgColor = color; }
    bool forLock() const { return m_forLock; }

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return false; }
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override
    {
        return ui::TableViewCellEditingStyle::None;
    }
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;

private:
    std::shared_ptr<ui::TextField> makeField(const Rect& frame, const std::string& placeholder);
    void touchField(ui::TextField& field);

    std::shared_ptr<ui::TextField> m_plainTextField;
    std::shared_ptr<ui::TextField> m_secretTextField;
    std::string m_titlePlaceholder;
    std::string m_securePlaceholder;
    bool m_shouldSecure = false;
    bool m_forLock = false;
    std::optional<Color> m_bgColor;
};
