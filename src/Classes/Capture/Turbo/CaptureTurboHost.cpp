/*
 * Passes each call the Turbo hand-off makes of the capture screen to the screen part that handles
 * it. Frame counts and take outcomes go to the shooting run. The activity indicator and the review
 * button go to the review access, and visibility goes to the shared capture state. Presenting and
 * dismissing the preview go to the screen's view controller. The host holds only the references in
 * Parts and keeps no state of its own, so those parts must outlive it.
 */
#include "src/Classes/Capture/Turbo/CaptureTurboHost.h"

#include "platform/ui/app/NavigationController.h"
#include "src/Classes/Capture/CaptureAlerts.h"
#include "src/Classes/Capture/CaptureReviewAccess.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"

void CaptureTurboHost::showActivityIndicator() { m_parts.reviewAccess.showActivityIndicator(); }

void CaptureTurboHost::hideActivityIndicator() { m_parts.reviewAccess.hideActivityIndictor(); }

void CaptureTurboHost::updateCurrentFramesCountTo(int64_t count) { m_parts.run.updateCurrentFramesCountTo(count); }

void CaptureTurboHost::turboFrameRecorded() { m_parts.run.turboFrameRecorded(); }

// Like a photo the store refuses: the run stops, and one alert says why.
void CaptureTurboHost::turboRecordingNotWritten(const Error& error) { m_parts.run.turboRecordingNotWritten(error); }

void CaptureTurboHost::turboFramesKept(int64_t count) { m_parts.run.turboFramesKept(count); }

void CaptureTurboHost::turboFramesLost(int64_t count) { m_parts.run.turboFramesLost(count); }

void CaptureTurboHost::turboTakeEnded() { m_parts.run.turboTakeEnded(); }

void CaptureTurboHost::turboCameraTaken() { m_parts.run.turboCameraTaken(); }

void CaptureTurboHost::turboTakeRefused() { m_parts.run.turboTakeRefused(); }

void CaptureTurboHost::updateReviewButtonState() { m_parts.reviewAccess.refreshReviewAccess(); }

void CaptureTurboHost::setIsVisible(bool visible) { m_parts.state.isVisible = visible; }

void CaptureTurboHost::presentTurboPreview(std::shared_ptr<ui::ViewController> preview,
                                           std::function<void()> completion)
{
    // The preview gets its own navigation controller with a black, translucent bar and is shown
    // full screen, so it covers the camera entirely. The completion runs when the animated
    // presentation ends, which is when the hand-off loads the recording into it.
    auto navigation = std::make_shared<ui::NavigationController>(std::move(preview));
    navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
    navigation->navigationBar().setTranslucent(true);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    m_parts.screen.presentViewController(navigation, true, std::move(completion));
}

void CaptureTurboHost::dismissTurboPreview(std::function<void()> completion)
{
    // Dismisses whatever the screen presents, animated. The hand-off releases its preview and
    // marks the camera visible only in the completion.
    m_parts.screen.dismissViewController(true, std::move(completion));
}

// Hands out the alerts part weakly. shared_from_this needs that part to be owned by a shared_ptr
// already, or it throws.
std::weak_ptr<ui::AlertViewDelegate> CaptureTurboHost::alertDelegate() { return m_parts.alerts.shared_from_this(); }
