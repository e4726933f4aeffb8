/*
 * Each set call takes this screen's earlier buttons for that slot off their bar, stores the new
 * ones, adds them to the navigation's bar or toolbar, and lays everything out again. layout puts
 * the left buttons side by side from x = 5. It puts the right button 5 points in from its bar's
 * right edge and spreads the toolbar buttons evenly.
 */
#include "src/Classes/Controls/BarButtons.h"

#include <algorithm>

void BarButtons::takeOff(std::vector<std::shared_ptr<ui::Button>>& buttons)
{
    for (const auto& button : buttons)
        button->removeFromSuperview();
    buttons.clear();
}

void BarButtons::setLeft(ui::NavigationController& navigation, std::vector<std::shared_ptr<ui::Button>> buttons)
{
    takeOff(m_left);
    m_left = std::move(buttons);
    ui::NavigationBar& bar = navigation.navigationBar();
    for (const auto& button : m_left)
        bar.addSubview(button);
    // The back button stays hidden while left buttons stand in for it, and also when the stack
    // holds fewer than two screens.
    bar.backButton().setHidden(!m_left.empty() || navigation.viewControllers().size() < 2);
    layout();
}

void BarButtons::setRight(ui::NavigationController& navigation, std::shared_ptr<ui::Button> button)
{
    takeOff(m_right);
    if (button) {
        navigation.navigationBar().addSubview(button);
        m_right.push_back(std::move(button));
    }
    layout();
}

void BarButtons::setToolbar(ui::NavigationController& navigation, std::vector<std::shared_ptr<ui::Button>> buttons)
{
    takeOff(m_toolbar);
    m_toolbar = std::move(buttons);
    for (const auto& button : m_toolbar)
        navigation.toolbar().addSubview(button);
    layout();
}

void BarButtons::layout()
{
    const double height = ui::NavigationBar::height;
    double x = 5;
    for (const auto& button : m_left) {
        button->setFrame({x, 0, itemWidth, height});
        x += itemWidth;
    }
    for (const auto& button : m_right)
        if (ui::View* bar = button->superview())
            button->setFrame({bar->bounds().width() - itemWidth - 5, 0, itemWidth, height});
    // Toolbar width comes from the first button's superview, so nothing is placed until the
    // buttons are in a bar.
    if (m_toolbar.empty() || !m_toolbar.front()->superview())
        return;
    const double width = m_toolbar.front()->superview()->bounds().width();
    const double count = double(m_toolbar.size());
    // A bar narrower than its buttons at their width (the smallest phone upright) shares itself out among them.
    const double item = width > 0 ? std::min(double(itemWidth), width / count) : double(itemWidth);
    // For example, width 320 with 3 buttons gives item min(75, 106.7) = 75 and space (320 - 225) /
    // 4 = 23.75, so x = 23.75, 122.5 and 221.25. With width 200, items shrink to 66.7 and space is
    // 0.
    const double space = std::max(0.0, (width - count * item) / (count + 1));
    for (size_t i = 0; i < m_toolbar.size(); ++i)
        m_toolbar[i]->setFrame({space + double(i) * (item + space), 0, item, height});
}

void BarButtons::removeAll()
{
    takeOff(m_left);
    takeOff(m_right);
    takeOff(m_toolbar);
}
