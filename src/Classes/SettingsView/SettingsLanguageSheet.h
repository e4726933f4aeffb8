#pragma once
#include <functional>
#include <memory>
#include <string>

class UserDefaults;

namespace ui {
class ViewController;
}

// The Settings screen's language sheet: the interface languages to choose from, the choice stored for the next
// start, and the notice that it takes a restart. Main thread.
class SettingsLanguageSheet : public std::enable_shared_from_this<SettingsLanguageSheet> {
public:
    // `presenter` answers what presents the sheet and the notice (the screen's navigation, else the screen).
    SettingsLanguageSheet(std::function<ui::ViewController*()> presenter, UserDefaults& defaults)
        : m_presenter(std::move(presenter)), m_defaults(defaults)
    {
    }

    void openLanguageSheet();
    // Stores the interface language of the next start.
    void changeLanguageTo(const std::string& code);

private:
    std::function<ui::ViewController*()> m_presenter;
    UserDefaults& m_defaults;
};
