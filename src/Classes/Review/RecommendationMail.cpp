/*
 * Builds the recommendation mail's HTML body and shows it in a mail composer sheet presented from
 * a given screen. The object is the composer's delegate. When the composer finishes, the object
 * dismisses the sheet from the remembered presenter and releases it.
 */
#include "src/Classes/Review/RecommendationMail.h"

#include "platform/ui/app/ViewController.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/MoreView/MoreView.h"

std::string RecommendationMail::htmlBody()
{
    // The store link is built from the app's store identifier.
    const std::string store = "https://itunes.apple.com/app/id" + AppInfo::main().appStoreIdentifier();
    return "Check out Zentrix!<br/><br/><a href=\"" + store + "\">" + store + "</a><br/><br/><a href=\""
        + productWebSiteURL + "\">LEARN MORE</a><br/><br/><a href=\"" + MoreView::demoVideoURL
        + "\">WATCH THE VIDEO</a>";
}

void RecommendationMail::presentFrom(const std::shared_ptr<ui::ViewController>& presenter)
{
    // Returns before any state changes, so sheet() keeps its earlier value.
    if (!presenter || !MailComposer::canSendMail())
        return;
    m_presenter = presenter;
    m_sheet = std::make_shared<MailComposeViewController>();
    MailComposer& mail = m_sheet->composer();
    // weak_from_this names this object only when a shared_ptr owns it, as it does when the object
    // is made with make_shared.
    mail.setMailComposeDelegate(weak_from_this());
    mail.setSubject(subject);
    mail.setMessageBody(htmlBody(), true);
    presenter->presentViewController(m_sheet, true);
}

void RecommendationMail::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    if (auto presenter = m_presenter.lock())
        presenter->dismissViewController(true);
    // Releases the sheet whatever the result; the presenter is held weakly, so a screen that is
    // gone just skips the dismissal.
    m_sheet.reset();
}
