/*
 * Handles the review screen's alert button presses by tag, asks for photo library access, and puts
 * the screen back to rest when the app is about to resign active. Each known alert tag leads to
 * one action, either on this screen or on its share side. The permission probe reports back on the
 * main queue after a fixed delay, and only if the screen still exists. willResignActive closes
 * alerts, popups and exports only when the screen is in an idle state; dismissAll runs that
 * cleanup and then dismisses the screen.
 */
#include "src/Classes/Review/ReviewImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/RecommendationMail.h"
#include "src/Classes/Review/ReviewPreview.h"
#include "src/Classes/Review/ReviewShareSide.h"

bool ReviewImages::alertWithTagClicked(int tag, int buttonIndex)
{
    // Returns true for the four tags handled here, whatever button was pressed, and false for any
    // other tag.
    switch (tag) {
    case permissionAlertTag:
        // The flag is set before the probe starts, which keeps willResignActive from clearing the
        // screen while the system permission prompt is up.
        m_photoPermission = true;
        dummyAccessPhotoLibrary();
        return true;
    case recommendationMailAlertTag:
        // Only button 1 opens the recommendation mail. The mail object is kept in a member so it
        // stays alive while it is presented.
        if (buttonIndex == 1) {
            m_recommendationMail = std::make_shared<RecommendationMail>();
            m_recommendationMail->presentFrom(self());
        }
        return true;
    case exportEndedAlertTag:
        if (m_shareSide) {
            // Button 1 finishes the export; any other button plays the exported video instead.
            if (buttonIndex == 1)
                m_shareSide->exportFinished();
            else
                m_shareSide->playExportedVideo();
        }
        return true;
    case videoSharingAlertTag:
        if (m_shareSide)
            m_shareSide->exportMiddleForVideoSharingApp();
        return true;
    default: return false;
    }
}

void ReviewImages::dummyAccessPhotoLibrary()
{
    // Reading the library is what makes the system ask; what is read does not matter.
    photos::PhotoLibrary::requestAuthorization(
        [](photos::AuthorizationStatus) { (void)photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets(); });
    std::weak_ptr<ReviewImages> weak = self();
    // After permissionProbeSeconds the screen is told that permission was asked, unless it has
    // been destroyed by then.
    dispatch::mainQueue().after(permissionProbeSeconds, [weak] {
        if (auto screen = weak.lock())
            screen->askedPermission();
    });
}

void ReviewImages::willResignActive()
{
    zlog::info("review images will resign active");
    int64_t limit = UserDefaults::standardUserDefaults().integerForKey(keys::photosLimit);
    // A stored limit of 0 means no limit has been set, so the default is used.
    if (limit == 0)
        limit = settings::defaultPhotosLimit;
    const bool nothingSelected = m_grid->selectedCount() == 0;
    // The screen counts as idle only when it is visible, has nothing selected or is showing the
    // preview, is not playing an exported video, holds fewer photos than the limit, and is not
    // waiting on the permission prompt.
    const bool idle = m_isVisible && (nothingSelected || m_preview->isShown())
        && !(m_shareSide && m_shareSide->playingExportedVideo()) && int64_t(m_store.allPhotos().size()) < limit
        && !m_photoPermission;
    if (!idle)
        return;
    // Visible alerts are closed with button 0 and without animation.
    for (ui::AlertView* alert : {warningAlertView(), promptAlertView(), deleteAlertView(), saveAlertView()})
        if (alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(0, false);
    if (m_host.removePopup)
        m_host.removePopup();
    view().setUserInteractionEnabled(true);
    if (m_shareSide)
        m_shareSide->cancelExport();
    ui::View* popup = m_host.popupView ? m_host.popupView() : nullptr;
    // The popup is removed again if it is still on this screen's view after the first removal.
    if (popup && popup->superview() == &view() && m_host.removePopup)
        m_host.removePopup();
}

void ReviewImages::dismissAll()
{
    // The cleanup runs first, so dismissal does not leave alerts or exports behind.
    willResignActive();
    dismissMe(false);
}
