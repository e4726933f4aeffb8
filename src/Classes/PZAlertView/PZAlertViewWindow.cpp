/*
 * Draws the alert window's dimming and manages its key status: making it key remembers the
 * previous key window in the manager, and giving key status up is put off to the main queue, then
 * returns it to that window or to the first one left.
 */
#include "src/Classes/PZAlertView/PZAlertViewWindow.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/PZAlertView/PZAlertViewManager.h"

#include <algorithm>

void PZAlertViewWindow::draw(BitmapContext& context, const Rect&)
{
    Rect b = bounds();
    Point centre = b.center();
    // With bounds 320 × 480 the radius is 480, past the corners at about 288 from the centre, so
    // the gradient shades the whole window from 0.3 alpha at the centre towards 0.7.
    double radius = b.width() * 1.5;
    context.saveState();
    context.beginPath();
    context.addEllipseInRect({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
    context.clip();
    context.drawRadialGradient(
        {{0, Color::black().withAlpha(0.3)}, {0.5, Color::black().withAlpha(0.5)}, {1, Color::black().withAlpha(0.7)}},
        centre, 0, centre, radius);
    context.restoreState();
}

void PZAlertViewWindow::makeKeyAndVisible()
{
    if (ui::Window* key = ui::Application::shared().keyWindow(); key && key != this)
        PZAlertViewManager::instance().setMainWindow(key);
    setWindowLevel(levelAlert);
    // The count marks this visit: a resign queued before a later make-key sees a different count
    // and does nothing.
    ++m_timesMadeKey;
    ui::Window::makeKeyAndVisible();
}

void PZAlertViewWindow::resignKeyWindow()
{
    // The manager may have made a new window by the time this runs: this window is named by address only.
    auto self = std::static_pointer_cast<PZAlertViewWindow>(shared_from_this());
    dispatch::mainQueue().async([window = std::move(self), asked = m_timesMadeKey] {
        if (window->m_timesMadeKey != asked)
            return;
        window->ui::Window::resignKeyWindow();
        ui::Window* main = PZAlertViewManager::instance().mainWindow();
        if (!main)
            return;
        // When the remembered window is gone, the first window the application lists gets key
        // status instead.
        auto windows = ui::Application::shared().windows();
        if (std::find(windows.begin(), windows.end(), main) != windows.end())
            main->makeKeyWindow();
        else if (!windows.empty())
            windows.front()->makeKeyWindow();
    });
}
