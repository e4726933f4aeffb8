/*
 * Starts a photo mail on the screen's selection and answers the mail's host calls with the
 * screen's Mail job and review screen.
 */
#include "src/Classes/Sharing/ShareMail.h"

#include "platform/foundation/Bundle.h"
#include "src/Classes/Review/ReviewImages.h"

void ShareMail::emailImages()
{
    ShareScreen::Selection chosen = m_screen->selection();
    // Replaces any earlier mail; the new mail holds this object only weakly, as its host.
    m_mail = PhotoMail::create(shared_from_this(), std::move(chosen.filter));
    m_mail->performEmailOperations(std::move(chosen.photos));
}

bool ShareMail::showPreparing()
{
    // Returning false makes the mail stop before its composer is made.
    if (!m_screen->beginJob(ShareScreen::Job::Mail))
        return false;
    m_screen->setTouchable(false);
    m_screen->showPopup(ShareScreen::Job::Mail, "", localized("Preparing...."));
    return true;
}

void ShareMail::removeShareIndicator() { m_screen->endJob(ShareScreen::Job::Mail); }

void ShareMail::presentComposer(std::shared_ptr<MailComposeViewController> composer)
{
    // With no review screen the composer is not presented.
    if (auto review = m_screen->review())
        review->presentViewController(std::move(composer), true);
}
