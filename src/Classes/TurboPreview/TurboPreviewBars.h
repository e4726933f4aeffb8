#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Button;
class NavigationController;
class View;
}

// The Turbo preview's buttons on its navigation bar (Back, Done) and toolbar (mode toggle, previous, mark,
// next, save). They are made anew for every build, each time from the screen's state, so that a rebuild after
// a rotation shows the mode, the ends and the mark as they are. The arrows keep what they were last set to across
// builds; both start enabled.
class TurboPreviewBars {
public:
    struct State {
        bool allFrames = true;      // the toggle offers "Selected"; else "All Images"
        bool frameMarked = false;   // the mark button
    };
    struct Actions {
        std::function<void()> back, done, toggle, previous, select, next, save;
    };

    ~TurboPreviewBars() { remove(); }

    void build(ui::NavigationController& navigation, const State& state, const Actions& actions);
    // Takes the buttons off the bars.
    void remove();
    // An arrow that cannot step is disabled and shows it, dimmed.
    void enableArrows(bool canGoBack, bool canGoForward);

    ui::Button* backButton() const { return m_back.get(); }
    ui::Button* doneButton() const { return m_done.get(); }
    ui::Button* toggleButton() const { return m_toggle.get(); }
    ui::Button* previousButton() const { return m_previous.get(); }
    ui::Button* selectButton() const { return m_select.get(); }
    ui::Button* nextButton() const { return m_next.get(); }
    ui::Button* saveButton() const { return m_save.get(); }

private:
    void applyArrows();

    std::shared_ptr<ui::Button> m_back, m_done, m_toggle, m_previous, m_select, m_next, m_save;
    bool m_canGoBack = true;
    bool m_canGoForward = true;
};
