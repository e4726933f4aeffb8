/*
 * Handles review-screen work outside the main flow: the answers to tagged alerts, the photo
 * library permission probe, and tidying up when the app is about to resign active. It holds
 * references to the screen, grid, preview and photo store, so all of these must outlive it. A Host
 * gives it the share side, alerts and popup. alertWithTagClicked returns whether it handled the
 * tag.
 */
#include "src/Classes/Review/ReviewBackground.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/RecommendationMail.h"
#include "src/Classes/Review/ReviewGrid.h"
#include "src/Classes/Review/ReviewPreview.h"
#include "src/Classes/Review/ReviewShareSide.h"

ReviewBackground::ReviewBackground(ui::ViewController& screen, Host host, const ReviewGrid& grid,
                                   const ReviewPreview& preview, const PhotoManager& store)
    : m_screen(screen), m_host(std::move(host)), m_grid(grid), m_preview(preview), m_store(store)
{
}

ReviewBackground::~ReviewBackground() = default;

bool ReviewBackground::alertWithTagClicked(int tag, int buttonIndex)
{
    // May be null; the export tags then do nothing but still count as handled.
    ReviewShareSide* side = m_host.shareSide();
    switch (tag) {
    case permissionAlertTag:
        // Set before probing; while it is set, willResignActive does no tidying.
        m_photoPermission = true;
        dummyAccessPhotoLibrary();
        return true;
    case recommendationMailAlertTag:
        // Only button 1 sends the mail; the member keeps the mail object alive while its sheet is
        // shown.
        if (buttonIndex == 1) {
            m_recommendationMail = std::make_shared<RecommendationMail>();
            m_recommendationMail->presentFrom(m_screen.shared_from_this());
        }
        return true;
    case exportEndedAlertTag:
        if (side) {
            // Button 1 ends the export flow; any other button plays the exported video.
            if (buttonIndex == 1)
                side->exportFinished();
            else
                side->playExportedVideo();
        }
        return true;
    case videoSharingAlertTag:
        if (side)
            side->exportMiddleForVideoSharingApp();
        return true;
    default: return false;
    }
}

void ReviewBackground::dummyAccessPhotoLibrary()
{
    // Reading the library is what makes the system ask; what is read does not matter.
    photos::PhotoLibrary::requestAuthorization(
        [](photos::AuthorizationStatus) { (void)photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets(); });
    std::weak_ptr<ReviewBackground> weak = weak_from_this();
    // askedPermission runs permissionProbeSeconds later on the main queue, unless this object is
    // gone by then.
    dispatch::mainQueue().after(permissionProbeSeconds, [weak] {
        if (auto background = weak.lock())
            background->askedPermission();
    });
}

void ReviewBackground::willResignActive()
{
    zlog::info("review images will resign active");
    const int64_t limit = settings::readInteger(UserDefaults::standardUserDefaults(), keys::photosLimit);
    ReviewShareSide* side = m_host.shareSide();
    const bool nothingSelected = m_grid.selectedCount() == 0;
    // Tidies only when idle: the screen is visible, nothing is selected or the preview is shown,
    // no exported video is playing, there are fewer stored photos than the photosLimit setting,
    // and no permission probe has started.
    const bool idle = m_host.isVisible() && (nothingSelected || m_preview.isShown())
        && !(side && side->playingExportedVideo()) && int64_t(m_store.allPhotos().size()) < limit && !m_photoPermission;
    if (!idle)
        return;
    for (ui::AlertView* alert : m_host.alerts())
        if (alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(0, false);
    m_host.removePopup();
    m_screen.view().setUserInteractionEnabled(true);
    if (side)
        side->cancelExport();
    ui::View* popup = m_host.popupView();
    // Removes the popup a second time, but only if one is still directly on the screen's view.
    if (popup && popup->superview() == &m_screen.view())
        m_host.removePopup();
}
