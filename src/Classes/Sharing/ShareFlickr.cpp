/*
 * Hands Flickr uploads the screen's selection. While an upload runs, it turns off touches on the
 * screen, its bars and the menu entry, and turns them on again afterwards.
 */
#include "src/Classes/Sharing/ShareFlickr.h"

#include "platform/foundation/Bundle.h"

const std::shared_ptr<FlickrUpload>& ShareFlickr::upload()
{
    // Stays null without a sign-in, and exportToFlickr then does nothing.
    if (!m_upload && m_signIn)
        m_upload = FlickrUpload::create(weak_from_this(), m_signIn);
    return m_upload;
}

void ShareFlickr::exportToFlickr()
{
    if (upload())
        m_upload->exportToFlickr();
}

FlickrUploadHost::Batch ShareFlickr::flickrSelection()
{
    ShareScreen::Selection chosen = m_screen->selection();
    return {std::move(chosen.photos), std::move(chosen.filter)};
}

void ShareFlickr::showSelectionPrompt() { m_screen->showPrompt("Please Select Images\nto Save"); }

void ShareFlickr::showFlickrUploading()
{
    // With no review screen, or with another job holding the screen, nothing is disabled or shown.
    if (!m_screen->review() || !m_screen->beginJob(ShareScreen::Job::Flickr))
        return;
    m_screen->showPopup(ShareScreen::Job::Flickr, "", localized("Uploading to Flickr..."));
    m_screen->setTouchable(false);
    m_screen->setBarsTouchable(false);
    m_setMenuEntryEnabled(false);
}

void ShareFlickr::endFlickrUploading()
{
    // The bars become touchable again only when the Flickr job was the one ending; the menu entry
    // is enabled either way.
    if (m_screen->endJob(ShareScreen::Job::Flickr))
        m_screen->setBarsTouchable(true);
    m_setMenuEntryEnabled(true);
}
