/*
 * Starts the social-network upload on the screen's selection and runs its popup; shareOnFacebook
 * does nothing when no sign-in was given.
 */
#include "src/Classes/Sharing/ShareFacebook.h"

#include "platform/foundation/Bundle.h"

void ShareFacebook::shareOnFacebook()
{
    if (!m_signIn)
        return;
    if (!m_upload)
        m_upload = FacebookUpload::create(m_signIn, shared_from_this());
    ShareScreen::Selection chosen = m_screen->selection();
    m_upload->shareOnFacebook(std::move(chosen.photos), std::move(chosen.filter));
}

void ShareFacebook::showUploading()
{
    // With no review screen, or with another job holding the screen, no popup is shown and touches
    // stay on.
    if (!m_screen->review() || !m_screen->beginJob(ShareScreen::Job::Facebook))
        return;
    m_screen->setTouchable(false);
    m_screen->showPopup(ShareScreen::Job::Facebook, "", localized("Uploading to Facebook...."));
}

void ShareFacebook::removeShareIndicator() { m_screen->endJob(ShareScreen::Job::Facebook); }
