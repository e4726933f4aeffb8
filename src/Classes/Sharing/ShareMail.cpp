#include "src/Classes/Sharing/ShareMail.h"

#include "platform/foundation/Bundle.h"
#include "src/Classes/Review/ReviewImages.h"

void ShareMail::emailImages()
{
    ShareScreen::Selection chosen = m_screen->selection();
    m_mail = PhotoMail::create(shared_from_this(), std::move(chosen.filter));
    m_mail->performEmailOperations(std::move(chosen.photos));
}

void ShareMail::showPreparing() { m_screen->showPopup("", localized("Preparing....")); }

void ShareMail::removeShareIndicator() { m_screen->removeShareIndicator(); }

void ShareMail::presentComposer(std::shared_ptr<MailComposeViewController> composer)
{
    if (auto review = m_screen->review())
        review->presentViewController(std::move(composer), true);
}
