/*
 * Keeps the custom alerts as a stack, top at position 0, and shows only the top one in a private
 * alert-level window hosted by a PZAlertViewController. Adding fades the covered alert out and
 * puts the new one on top; removing fades the leaving alert out and, when it was on top, brings
 * the next one back through showCurrentAlert. Each show first rebuilds the window and controller
 * if the alert's rotation flag differs, then fades in either the alert alone or the whole window,
 * pulses the alert and centres it. Removing the last alert fades the window itself and gives up
 * its key status.
 */
#include "src/Classes/PZAlertView/PZAlertViewManager.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/views/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so instance() builds the manager on first use and, after
// destroyInstance(), builds a fresh one with a new window.
std::unique_ptr<PZAlertViewManager>& shared()
{
    static std::unique_ptr<PZAlertViewManager> manager;
    return manager;
}

}

PZAlertViewManager& PZAlertViewManager::instance()
{
    if (!shared())
        shared() = std::make_unique<PZAlertViewManager>();
    return *shared();
}

void PZAlertViewManager::destroyInstance() { shared().reset(); }

PZAlertViewManager::PZAlertViewManager() { makeWindow(false); }

PZAlertViewManager::~PZAlertViewManager() = default;

void PZAlertViewManager::makeWindow(bool allowRotate)
{
    m_controller = std::make_shared<PZAlertViewController>(allowRotate);
    m_controller->view().setBackgroundColor(Color::clear());
    m_window = std::make_shared<PZAlertViewWindow>(ui::Screen::main().bounds());
    m_window->setBackgroundColor(Color::clear());
    m_window->setWindowLevel(ui::Window::levelAlert);
    m_window->setRootViewController(m_controller);
}

void PZAlertViewManager::addAlertView(std::shared_ptr<PZQueuedAlert> alert)
{
    if (!alert)
        return;
    if (!m_alerts.empty()) {
        auto covered = m_alerts.front();
        // Set to 1 first so the fade starts from full visibility.
        covered->setAlpha(1);
        ui::animate(
            fadeDuration, [&] { covered->setAlpha(0); },
            [this, covered](bool) {
                // Taken off only while still covered: it may be on top again by now.
                if (m_alerts.empty() || m_alerts.front() != covered)
                    covered->removeFromSuperview();
            });
    }
    // Front insertion makes the new alert the top; the covered one stays in the vector, so
    // removing the top brings it back.
    m_alerts.insert(m_alerts.begin(), std::move(alert));
    showCurrentAlert();
}

void PZAlertViewManager::removeAlertView(const PZQueuedAlert& alert)
{
    auto it = std::find_if(m_alerts.begin(), m_alerts.end(), [&](auto& a) { return a.get() == &alert; });
    if (it == m_alerts.end())
        return;
    size_t position = size_t(it - m_alerts.begin());
    // Covered alerts were faded to 0 when covered, so only the visible one gets the hide
    // animation.
    if (alert.alpha() != 0)
        hideCurrentAlert();
    // Keeps the alert alive until this method returns: `alert` refers to it and the vector's copy
    // is erased next.
    auto keep = *it;
    m_alerts.erase(m_alerts.begin() + long(position));
    // Only removing the top reveals another: with [A, B], removing A shows B; removing B leaves A
    // as it is.
    if (position == 0)
        showCurrentAlert();
}

void PZAlertViewManager::showCurrentAlert()
{
    if (m_alerts.empty())
        return;
    auto alert = m_alerts.front();
    recreateWindowAndVCWithAllowRotate(alert->canRotate());
    // A window fading out after the last alert is still key, but on its way out: the alert comes in with it.
    if (m_window->isKeyWindow() && m_window->alpha() > 0) {
        alert->setAlpha(0);
        ui::animate(fadeDuration, [&] { alert->setAlpha(1); });
    } else {
        // Otherwise the whole window comes in: the alert is at full alpha and the window fades up
        // from 0 after becoming key.
        alert->setAlpha(1);
        m_window->setAlpha(0);
        m_window->makeKeyAndVisible();
        ui::animate(fadeDuration, [&] { m_window->setAlpha(1); });
    }
    pulseAlert(*alert);
    ui::View& host = m_controller->view();
    host.addSubview(alert);
    // Centred after adding, against the host view of the window just built or kept.
    centreOnWholePoints(*alert, host.bounds());
}

// Centred, with its untransformed frame on whole points (the pulse's scale does not change its size).
void PZAlertViewManager::centreOnWholePoints(ui::View& view, const Rect& area)
{
    Size size = view.bounds().size;
    Point centre = area.center();
    // E.g. centre x 160, width 271: floor(160 − 135.5) = 24, plus 135.5 gives 159.5, so the left
    // edge sits on point 24.
    view.setCenter({std::floor(centre.x - size.width / 2) + size.width / 2,
                    std::floor(centre.y - size.height / 2) + size.height / 2});
}

void PZAlertViewManager::hideCurrentAlert()
{
    if (m_alerts.empty())
        return;
    auto alert = m_alerts.front();
    // Only the last alert takes the window with it; with more, removeAlertView shows the next, so
    // just this alert fades.
    if (m_alerts.size() == 1) {
        // A copy: a rotation-flag change may replace m_window before the fade ends, and the old
        // window must still be the one faded and resigned.
        auto window = m_window;
        ui::animate(
            fadeDuration, [&] { window->setAlpha(0); },
            [this, alert, window](bool) {
                alert->removeFromSuperview();
                // An alert shown during the fade keeps the window.
                if (m_alerts.empty())
                    window->resignKeyWindow();
            });
    } else {
        ui::animate(
            fadeDuration, [&] { alert->setAlpha(0); }, [alert](bool) { alert->removeFromSuperview(); });
    }
}

void PZAlertViewManager::pulseAlert(ui::View& view)
{
    auto scaled = [&view](double s) { view.setTransform(AffineTransform::scale(s, s)); };
    scaled(0.6);
    // Later steps hold the view weakly, so a view freed mid-pulse is skipped.
    std::weak_ptr<ui::View> weak = view.weak_from_this();
    ui::animate(
        0.2, [&] { scaled(1.1); },
        [weak](bool) {
            ui::animate(
                1.0 / 15,
                [&] {
                    if (auto v = weak.lock())
                        v->setTransform(AffineTransform::scale(0.9, 0.9));
                },
                [weak](bool) {
                    ui::animate(2.0 / 15, [&] {
                        if (auto v = weak.lock())
                            v->setTransform({});
                    });
                });
        });
}

void PZAlertViewManager::recreateWindowAndVCWithAllowRotate(bool allowRotate)
{
    bool current = m_controller ? m_controller->allowRotate() : false;
    if (allowRotate == current)
        return;
    // The window that was key before the alerts gets key status back, if the application still
    // lists it, before the old alert window is replaced.
    if (m_mainWindow) {
        auto windows = ui::Application::shared().windows();
        if (std::find(windows.begin(), windows.end(), m_mainWindow) != windows.end())
            m_mainWindow->makeKeyAndVisible();
    }
    makeWindow(allowRotate);
}
