/*
 * Forwards each Turbo hand-off host call to the capture screen it holds by reference. Indicator,
 * stop button, visibility and review access go to the screen itself, and frame counts go to its
 * shooting run. The preview is wrapped in a full-screen navigation with a black translucent bar
 * and presented with animation. The alert delegate is the screen's alert queue, handed out as a
 * weak pointer so the host owns nothing of it.
 */
#include "src/Classes/CaptureTurboHost.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/CaptureAlerts.h"
#include "src/Classes/ZentrixViewController.h"

void CaptureTurboHost::showActivityIndicator() { m_screen.showActivityIndicator(); }

void CaptureTurboHost::hideActivityIndicator() { m_screen.hideActivityIndictor(); }

void CaptureTurboHost::setStopButtonHidden(bool hidden) { m_screen.nib().btnStop->setHidden(hidden); }

void CaptureTurboHost::updateCurrentFramesCountTo(int64_t count)
{
    m_screen.shooting().run().updateCurrentFramesCountTo(count);
}

void CaptureTurboHost::turboFrameRecorded() { m_screen.shooting().run().turboFrameRecorded(); }

void CaptureTurboHost::updateReviewButtonState() { m_screen.refreshReviewAccess(); }

void CaptureTurboHost::setIsVisible(bool visible) { m_screen.setIsVisible(visible); }

void CaptureTurboHost::presentTurboPreview(std::shared_ptr<ui::ViewController> preview,
                                           std::function<void()> completion)
{
    // The preview becomes the navigation's root, so it is shown with a bar above it; the
    // completion is passed on unchanged.
    auto navigation = std::make_shared<ui::NavigationController>(std::move(preview));
    navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
    navigation->navigationBar().setTranslucent(true);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    m_screen.presentViewController(navigation, true, std::move(completion));
}

void CaptureTurboHost::dismissTurboPreview(std::function<void()> completion)
{
    m_screen.dismissViewController(true, std::move(completion));
}

// shared_from_this needs the queue to be owned by a shared_ptr already; the weak pointer given out
// does not keep it alive.
std::weak_ptr<ui::AlertViewDelegate> CaptureTurboHost::alertDelegate() { return m_screen.alerts().shared_from_this(); }
