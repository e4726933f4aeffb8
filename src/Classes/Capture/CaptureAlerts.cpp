/*
 * Builds and answers the capture screen's alerts. create makes the two photo-limit alerts once,
 * and each show call hands an alert to the shared AlertQueue. The one click handler tells alerts
 * apart by tag and, for the limit alerts, by pointer. Answers reach the screen only through the
 * Actions callbacks and the optional TurboCapture. The queue hears of every dismissal, so it can
 * bring up the next waiting alert.
 */
#include "src/Classes/Capture/CaptureAlerts.h"

#include "platform/foundation/Bundle.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"

#include <utility>

std::shared_ptr<CaptureAlerts> CaptureAlerts::create(Actions actions, std::shared_ptr<TurboCapture> turbo)
{
    // Made before the alerts: makeAlert passes shared_from_this as the delegate, which needs an
    // owning shared_ptr to exist already.
    auto alerts = std::make_shared<CaptureAlerts>();
    alerts->m_actions = std::move(actions);
    alerts->m_turbo = std::move(turbo);
    alerts->m_memoryLimit =
        alerts->makeAlert(localized("Memory Limit"),
                          localized("Photo memory limit reached.\nYou must Save or Delete\nyour photos to continue."),
                          std::nullopt, {localized("Review")}, capturescreen::tagMemoryLimit);
    // Tag 0: the click handler recognises this alert by its pointer, not its tag.
    alerts->m_pictureLimit =
        alerts->makeAlert(localized("Picture Limit Reached"),
                          localized("Increase the picture limit in the\nSETTINGS or go to the\nREVIEW screen and Save "
                                    "or\nDelete your photos to continue."),
                          std::nullopt, {localized("Settings"), localized("Review")}, 0);
    return alerts;
}

std::shared_ptr<ui::AlertView> CaptureAlerts::makeAlert(const std::string& title, const std::string& message,
                                                        std::optional<std::string> cancel,
                                                        std::vector<std::string> buttons, int tag)
{
    // The alert holds its delegate weakly, so the alert does not keep this object alive.
    auto alert =
        std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()),
                                        std::move(cancel), std::move(buttons));
    alert->setTag(tag);
    return alert;
}

void CaptureAlerts::showPhotosLimitAlert(bool defaultLimit)
{
    // True picks the memory alert, false the picture alert. An alert already shown or queued is
    // not queued twice, but the flag is set either way.
    const auto& alert = defaultLimit ? m_memoryLimit : m_pictureLimit;
    if (!m_queue->isShownOrWaiting(*alert))
        m_queue->present(alert);
    m_actions.setPhotosLimitAlertActive(true);
}

void CaptureAlerts::showLowSpaceWarning()
{
    // A new alert each time, replacing any earlier one in m_lowSpace. runActive goes with it, so
    // the queue can tell whether the run still goes on when the alert's turn comes.
    m_lowSpace = makeAlert("WARNING", "Remaining free space is only 100MBs. Please stop capturing and review photos",
                           "IGNORE", {"Stop & Review"}, capturescreen::tagLowSpace);
    m_queue->present(m_lowSpace, m_actions.runActive);
}

void CaptureAlerts::showOKAlert(const std::string& title, const std::string& message)
{
    m_queue->present(makeAlert(title, message, "OK", {}, 0));
}

void CaptureAlerts::runEnded()
{
    // std::exchange clears m_lowSpace as it withdraws it, so a second runEnded does nothing.
    if (m_lowSpace)
        m_queue->withdraw(std::exchange(m_lowSpace, nullptr));
}

// Every dismissal, whatever the button, is passed on so the queue can show the next waiting alert.
void CaptureAlerts::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) { m_queue->alertDismissed(alert); }

void CaptureAlerts::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    // Turbo join retry: button 0 opens the preview window and 1 retries the last sub-session
    // export. Without a TurboCapture it does nothing.
    if (alert.tag() == capturescreen::tagTurboJoinRetry) {
        if (!m_turbo)
            return;
        if (buttonIndex == 0)
            m_turbo->showTurboPreviewWindow();
        else if (buttonIndex == 1)
            m_turbo->retryLastSubSessionExport();
    } else if (alert.tag() == capturescreen::tagLowSpace) {
        // Only "Stop & Review" acts, while "IGNORE" just dismisses. The run is stopped only if it
        // still goes on, then the review opens.
        if (buttonIndex != alert.firstOtherButtonIndex())
            return;
        if (m_actions.runActive())
            m_actions.stopRun();
        m_actions.reviewPhotos();
    } else if (alert.tag() == capturescreen::tagMemoryLimit && &alert == m_memoryLimit.get()) {
        m_actions.setPhotosLimitAlertActive(false);
        m_actions.reviewPhotos();
    } else if (&alert == m_pictureLimit.get()) {
        // The flag is cleared for either button: 0 is Settings, 1 is Review.
        m_actions.setPhotosLimitAlertActive(false);
        if (buttonIndex == 0)
            m_actions.showSettings();
        else if (buttonIndex == 1)
            m_actions.reviewPhotos();
    }
}
