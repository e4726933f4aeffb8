#pragma once
#include <memory>

namespace ui {
class Button;
class View;
}

// The capture screen's help hook: the place a first-use help would hang from. The first time a run or an
// auto-save ends cleanly, an empty overlay goes in front inside the controls' holder and "HelpDisplayed690" is
// kept; it shows nothing and takes no touches (it has no size), and opening another screen or starting a run
// removes it. Main thread.
class CaptureHelpHook {
public:
    explicit CaptureHelpHook(std::shared_ptr<ui::View> holder) : m_holder(std::move(holder)) {}

    // A run or an auto-save has ended: nothing after a capture error or in stealth mode; else the overlay the
    // first time ever, and closeHelp every later time.
    void shootingEnded(bool captureError);
    // The help itself: there is none to show.
    void showHelp() {}
    // Removes the overlay, when there is one.
    void closeHelp();
    const std::shared_ptr<ui::Button>& helpView() const { return m_helpView; }

private:
    std::shared_ptr<ui::View> m_holder;
    std::shared_ptr<ui::Button> m_helpView;
};
