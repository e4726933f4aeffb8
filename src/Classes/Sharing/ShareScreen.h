#pragma once
#include "src/Classes/Export/PhotoFilter.h"

#include <memory>
#include <string>
#include <vector>

class ProgressPopups;
class ReviewImages;
namespace ui {
class ViewController;
}

// The review screen as the share side's parts see it: the selection with its filters, the bars, the progress
// popup and what presents over the screen. Each part of the share side is handed this, never the screen itself.
class ShareScreen {
public:
    // `popups`: the application's progress popup (not retained); without it no popup shows.
    explicit ShareScreen(std::weak_ptr<ProgressPopups> popups = {}) : m_popups(std::move(popups)) {}

    struct Selection {
        std::vector<std::shared_ptr<PhotoItem>> photos;
        PhotoFilter filter;
    };

    void attach(std::weak_ptr<ReviewImages> screen) { m_screen = std::move(screen); }
    // The screen, while it lives (not retained).
    std::shared_ptr<ReviewImages> review() const { return m_screen.lock(); }

    // The selection rebuilt from the picker, and each photo's chosen filter drawn through the screen.
    Selection selection() const;
    // The screen's toolbar and navigation bar, and whether they and the photo picker take touches.
    void setBarsHidden(bool hidden);
    void setBarsTouchable(bool touchable);
    // Whether the screen's own view takes touches.
    void setTouchable(bool touchable);
    // The progress popup over the screen, with its Cancel button when `cancellable`; false without a screen.
    bool showPopup(const std::string& title, const std::string& message, bool cancellable = false);
    void removePopup(bool cancellable = false);
    // The popup removed and the screen taking touches again.
    void removeShareIndicator()
    {
        removePopup();
        setTouchable(true);
    }
    // The short prompt the screen shows over itself.
    void showPrompt(const std::string& text);
    // The screen's navigation controller when it has one, else the screen: what presents a player.
    ui::ViewController* presenter() const;

private:
    std::weak_ptr<ReviewImages> m_screen;
    std::weak_ptr<ProgressPopups> m_popups;
};
