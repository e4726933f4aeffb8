#pragma once
#include <functional>
#include <memory>
#include <optional>

namespace ui {
class Label;
class View;
}

// The views a run puts over the lock-screen capture screen: the self-timer's digits, the front flash, and the
// dim view (when the settings ask for it) that stops the run when touched.
class LockScreenOverlays {
public:
    static constexpr int dimViewTag = 1974;

    // `root` is the screen's view, which outlives this; `stop` ends the run.
    LockScreenOverlays(ui::View& root, bool dimScreen, std::function<void()> stop);

    ui::Label& countDownLabel() const { return *m_countDownLabel; }
    ui::View& frontFlashView() const { return *m_frontFlashView; }

    // The digits of a self-timer, or none; digits also bring the dim view, since a run is on.
    void showCountDown(std::optional<int> seconds);
    // The front flash over the screen, just above `below`.
    void showFrontFlash(bool shown, ui::View& below);
    void addStealthModeView();
    void removeStealthModeView();

private:
    ui::View& m_root;
    const bool m_dimScreen;
    const std::function<void()> m_stop;
    std::shared_ptr<ui::Label> m_countDownLabel;
    std::shared_ptr<ui::View> m_frontFlashView;
};
