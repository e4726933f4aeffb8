/*
 * Drives the movie export of the selection. exportPanel makes the options panel once, sizes it
 * with panelFrame, adds it to the review screen's view, and all export calls go to that panel. The
 * host overrides pass the panel's requests on to the shared screen: the Export job, the popup, the
 * bars, the presenter and the review screen. The popup, finish, play, cancel and rotate calls do
 * nothing until the panel exists.
 */
#include "src/Classes/Sharing/ShareMovieExport.h"

#include "platform/foundation/Bundle.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Export/ExportPlayerViewController.h"
#include "src/Classes/Review/ReviewImages.h"

#include <algorithm>

Rect ShareMovieExport::panelFrame(const Rect& bounds)
{
    // Held sideways a phone is lower than the panel: it then takes the screen's height, and its wheel the rest.
    // On a tablet the panel is a card of its own width in the middle of the screen.
    const double height = std::min(ExportVideoPanel::preferredHeight, bounds.height());
    // On a tablet the width is capped at padWidth; on a phone the panel takes the screen's whole
    // width.
    const double width = isPad() ? std::min(ExportVideoPanel::padWidth, bounds.width()) : bounds.width();
    // x centres the panel and is 0 when the panel is as wide as the screen; y is clamped at 0. If
    // padWidth were 600 and preferredHeight 500, a tablet with 1024 by 768 bounds would get x 212
    // and y 134.
    return {(bounds.width() - width) / 2, std::max(0.0, (bounds.height() - height) / 2), width, height};
}

ExportVideoPanel& ShareMovieExport::exportPanel()
{
    if (!m_panel) {
        // Without a review screen the panel is made with an empty frame and is not added to any
        // view.
        auto review = m_screen->review();
        m_panel =
            ExportVideoPanel::create(panelFrame(review ? review->view().bounds() : Rect{}), shared_from_this(), review);
        if (review)
            review->view().addSubview(m_panel);
    }
    return *m_panel;
}

void ShareMovieExport::performExportVideOperations()
{
    // With no review screen the panel is not opened.
    if (!m_screen->review())
        return;
    ShareScreen::Selection chosen = m_screen->selection();
    exportPanel().performExportVideOperations(std::move(chosen.photos), std::move(chosen.filter));
    // Fits the newly opened panel to the current bounds.
    rotateVideoPopup();
}

void ShareMovieExport::rotateVideoPopup()
{
    auto review = m_screen->review();
    if (m_panel && review)
        m_panel->setFrame(panelFrame(review->view().bounds()));
}

void ShareMovieExport::exportMiddleForVideoSharingApp()
{
    ShareScreen::Selection chosen = m_screen->selection();
    // With 120 photos, start is (120 - 50) / 2 = 35, so photos 35 to 84 are kept. With 51 photos,
    // start is 0 and the first 50 are kept. Selections of 50 or fewer pass unchanged.
    if (chosen.photos.size() > videoSharingMaximum) {
        const size_t start = (chosen.photos.size() - videoSharingMaximum) / 2;
        chosen.photos = VideoRecorder::Photos(chosen.photos.begin() + long(start),
                                              chosen.photos.begin() + long(start + videoSharingMaximum));
    }
    exportPanel().exportForSharing(std::move(chosen.photos), std::move(chosen.filter));
}

void ShareMovieExport::dismissExportPopup()
{
    if (m_panel)
        m_panel->dismissExportPopup();
}

void ShareMovieExport::exportFinished()
{
    if (m_panel)
        m_panel->exportFinished();
}

void ShareMovieExport::playExportedVideo()
{
    // Plays only when the panel has its options object, using that object's movie URL.
    if (m_panel && m_panel->expOptions())
        m_panel->playExportedVideo(m_panel->expOptions()->movieURL());
}

void ShareMovieExport::cancelExport()
{
    if (m_panel && m_panel->expOptions())
        m_panel->expOptions()->cancelAndDismiss();
}

bool ShareMovieExport::playingExportedVideo() const
{
    ui::ViewController* presenter = m_screen->presenter();
    // True while the presenter's presented controller is an export player; false with no presenter
    // or with any other controller on top.
    return presenter && dynamic_cast<ExportPlayerViewController*>(presenter->presentedViewController()) != nullptr;
}

// False when another job holds the screen.
bool ShareMovieExport::beginExport() { return m_screen->beginJob(ShareScreen::Job::Export); }

void ShareMovieExport::showExportPopup()
{
    m_screen->showPopup(ShareScreen::Job::Export, localized("Export in Progress"), "", true);
}

// Hides the popup by ending the screen's Export job.
void ShareMovieExport::hideExportPopup() { m_screen->endJob(ShareScreen::Job::Export); }

void ShareMovieExport::presentPlayer(std::shared_ptr<ui::ViewController> player)
{
    if (ui::ViewController* presenter = m_screen->presenter())
        presenter->presentViewController(std::move(player), true);
}

void ShareMovieExport::dismissPresented()
{
    // Dismisses only when something is presented.
    if (ui::ViewController* presenter = m_screen->presenter(); presenter && presenter->presentedViewController())
        presenter->dismissViewController(true);
}

void ShareMovieExport::restoreLayout()
{
    if (auto review = m_screen->review())
        review->adjustViewCoordinates();
}

void ShareMovieExport::exportOptionsClickedButtonAtIndx(int64_t index)
{
    if (auto review = m_screen->review())
        review->exportOptionsClickedButtonAtIndx(index);
}

void ShareMovieExport::setBusyOverlayShown(bool shown)
{
    // Shows or hides the busy overlay by toggling the review screen's animator view.
    if (auto review = m_screen->review())
        review->animatorView().setHidden(!shown);
}
