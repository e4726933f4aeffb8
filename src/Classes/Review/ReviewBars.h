#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/Classes/Controls/BarButtons.h"

namespace ui {
class Button;
class NavigationController;
class ViewController;
}

// The review screen's bars: Back (with the dice in filter mode) and the title on the navigation bar, Done at
// its right, and Select All, Preview, Delete and Share on the toolbar, enabled while anything is selected. The
// bars are the navigation's: they are placed only while the screen is on top. Main thread.
class ReviewBars {
public:
    static constexpr int selectAllTag = 4412;

    enum class Action { Done, SelectAll, Preview, Delete, Share, Back, Dice, SelectAndExport };

    // What the bars show of the screen.
    struct State {
        bool selectingPhotos = true;
        size_t selected = 0;
        // Every entry of the grid is selected: the select-all button shows itself marked.
        bool allSelected = false;
        bool foldersOn = false;
        // The folder on screen; none: the whole run ("Review").
        std::optional<int> folderNumber;
    };

    struct Host {
        std::function<State()> state;
        std::function<void(Action action)> act;
    };

    ReviewBars(ui::ViewController& screen, Host host) : m_screen(screen), m_host(std::move(host)) {}
    ~ReviewBars() { m_bars.removeAll(); }

    // Places every bar item as the screen stands; answers whether they were placed (the screen is on top).
    bool place();
    // The bars outside action mode: "Preview Images" with one Preview button, which enters action mode; no
    // right item and no toolbar. Answers as place() does.
    bool placeWithoutActionMode();
    // Back, and the dice beside it in filter mode.
    void addBackButton(bool dice);
    // With folders the navigation's own back button leads to the folders; without, Back stays.
    void removeBackButton();
    // "Review" or "Folder N", with the number of selected photos; none beside the dice.
    void updateTitle();
    // Whether the navigation's bars take touches; while they do not they are drawn dimmed, so they never look
    // live when they are not.
    void setTouchable(bool touchable);
    // The screen goes off screen: its items leave the shared bars.
    void removeAll() { m_bars.removeAll(); }

private:
    std::function<void()> action(Action action) const;
    // The screen's navigation while the screen is its top screen; none otherwise.
    ui::NavigationController* navigationOnTop() const;

    ui::ViewController& m_screen;
    Host m_host;
    BarButtons m_bars;
    std::vector<std::shared_ptr<ui::Button>> m_leftButtons;
    std::shared_ptr<ui::Button> m_doneButton;
    std::vector<std::shared_ptr<ui::Button>> m_toolbarButtons;
    std::string m_title;
};
