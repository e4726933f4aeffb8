/*
 * Keeps the review button, the counter area and the count label in step with what is stored. The
 * count comes from the Turbo capture's frames when buffer-based capture is on, and from the photo
 * store otherwise. The library button's badge, thumbnail, state and the activity indicator are
 * drawn by CaptureControls; here only the timing and the count are chosen.
 */
#include "src/Classes/Capture/CaptureReviewAccess.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <string>

CaptureReviewAccess::CaptureReviewAccess(Views views, CaptureControls& controls, std::shared_ptr<TurboCapture> turbo)
    : m_views(std::move(views)), m_controls(controls), m_turbo(std::move(turbo))
{
}

// Without a Turbo object the screen counts as being in plain photo mode.
bool CaptureReviewAccess::turboOn() const { return m_turbo && m_turbo->shouldStartBufferBasedCapture(); }

int64_t CaptureReviewAccess::savedPhotosCount() const
{
    if (turboOn())
        return m_turbo->framesCount();
    return int64_t(PhotoManager::instance().photoCount());
}

// With Turbo on and 30 frames this is false; with Turbo off it is false for 0 photos and true for
// 1.
bool CaptureReviewAccess::shouldEnableReviewsButton() const { return !turboOn() && savedPhotosCount() > 0; }

void CaptureReviewAccess::setSavedImagesCount(int64_t count)
{
    m_views.countLabel->setText(std::to_string(count));
    m_controls.updateBadgeLabel(count);
}

void CaptureReviewAccess::showStoredCount() { setReviewAccessUsable(shouldEnableReviewsButton()); }

void CaptureReviewAccess::setReviewAccessUsable(bool usable)
{
    m_views.reviewsButton->setHidden(!usable);
    m_views.countContainer->setUserInteractionEnabled(usable);
}

void CaptureReviewAccess::updateReviewPhotosButton(bool countingDown, bool runActive, bool runPaused)
{
    // A count-down leaves the views untouched; a paused run that would be usable also leaves them
    // as they are.
    if (countingDown)
        return;
    const bool usable = !runActive && shouldEnableReviewsButton();
    if (usable && runPaused)
        return;
    setReviewAccessUsable(usable);
}

void CaptureReviewAccess::refreshReviewAccess()
{
    showStoredCount();
    m_controls.updateLibraryButtonThumb();
}

void CaptureReviewAccess::showRunCount(int64_t count)
{
    setSavedImagesCount(count);
    m_controls.updateLibraryButtonState(count);
}

void CaptureReviewAccess::setCountContainerUserInteractionEnabled(bool enabled)
{
    m_views.countContainer->setUserInteractionEnabled(enabled);
}

void CaptureReviewAccess::showActivityIndicator()
{
    // Long operations end on media queues; the indicator and the views it touches belong to the main thread.
    if (!dispatch::isMainThread()) {
        // Posted again to the main queue with a weak pointer, so a released object drops the
        // request; the repeated call then takes the main-thread path.
        dispatch::mainQueue().async([weak = weak_from_this()] {
            if (auto access = weak.lock())
                access->showActivityIndicator();
        });
        return;
    }
    m_controls.showActivityIndicator(*m_views.root, *m_views.holder, m_views.reviewsButton.get());
}

void CaptureReviewAccess::hideActivityIndictor()
{
    if (!dispatch::isMainThread()) {
        dispatch::mainQueue().async([weak = weak_from_this()] {
            if (auto access = weak.lock())
                access->hideActivityIndictor();
        });
        return;
    }
    // The current stored count is read here, on the main thread.
    m_controls.hideActivityIndictor(*m_views.holder, m_views.reviewsButton.get(), savedPhotosCount());
}
