#pragma once
#include "src/Classes/PZAlertView/PZAlertViewController.h"
#include "src/Classes/PZAlertView/PZAlertViewWindow.h"
#include "src/Classes/PZAlertView/PZQueuedAlert.h"

#include <memory>
#include <vector>

// The one keeper of the custom alerts: a stack of which only the top alert is on screen, in a private
// alert-level window; the one below comes back when the top one goes.
class PZAlertViewManager {
public:
    static constexpr double fadeDuration = 0.2;

    static PZAlertViewManager& instance();
    static void destroyInstance();

    // Covers the current alert (faded out, kept) and shows `alert` on top.
    void addAlertView(std::shared_ptr<PZQueuedAlert> alert);
    // Takes `alert` out of the stack; when it was on top, the one below comes back.
    void removeAlertView(const PZQueuedAlert& alert);
    void showCurrentAlert();
    void hideCurrentAlert();
    // Scales the view from 0.6 to 1.1, 0.9 and back to its size.
    void pulseAlert(ui::View& view);
    // A new window and controller when the rotation flag differs from the controller's.
    void recreateWindowAndVCWithAllowRotate(bool allowRotate);

    // The window that was key before the alert window: not owned, checked before use.
    ui::Window* mainWindow() const { return m_mainWindow; }
    void setMainWindow(ui::Window* window) { m_mainWindow = window; }

    const std::vector<std::shared_ptr<PZQueuedAlert>>& alerts() const { return m_alerts; }
    PZAlertViewWindow& window() { return *m_window; }
    PZAlertViewController& controller() { return *m_controller; }

    PZAlertViewManager();
    ~PZAlertViewManager();

    static void centreOnWholePoints(ui::View& view, const Rect& area);

private:
    void makeWindow(bool allowRotate);

    ui::Window* m_mainWindow = nullptr;
    std::shared_ptr<PZAlertViewController> m_controller;
    std::shared_ptr<PZAlertViewWindow> m_window;
    std::vector<std::shared_ptr<PZQueuedAlert>> m_alerts;   // position 0 is the alert on top
};
