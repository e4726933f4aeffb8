#pragma once
#include <memory>
#include <vector>

#include "platform/ui/app/NavigationController.h"
#include "platform/ui/controls/Button.h"

// The buttons one screen puts on the navigation bar and toolbar of the navigation that shows it. The bars are
// the navigation's, shared by every screen on its stack, so each placing takes this screen's earlier buttons off
// first, and a screen going off screen takes its own away.
class BarButtons {
public:
    static constexpr double itemWidth = 75;

    // Left items from the left edge; they stand in for the bar's own back button, which is hidden while any is
    // there. An empty list leaves the bar's back button as the navigation has it.
    void setLeft(ui::NavigationController& navigation, std::vector<std::shared_ptr<ui::Button>> buttons);
    void setRight(ui::NavigationController& navigation, std::shared_ptr<ui::Button> button);
    // Spread over the toolbar with equal flexible spaces before, between and after.
    void setToolbar(ui::NavigationController& navigation, std::vector<std::shared_ptr<ui::Button>> buttons);
    // Places them again after the bars changed size.
    void layout();
    void removeAll();

    const std::vector<std::shared_ptr<ui::Button>>& left() const { return m_left; }

private:
    static void takeOff(std::vector<std::shared_ptr<ui::Button>>& buttons);

    std::vector<std::shared_ptr<ui::Button>> m_left;
    std::vector<std::shared_ptr<ui::Button>> m_right;
    std::vector<std::shared_ptr<ui::Button>> m_toolbar;
};
