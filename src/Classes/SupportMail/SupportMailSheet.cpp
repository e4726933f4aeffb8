/*
 * Presents the support mail over the capture screen's view controller and dismisses it when the
 * composer finishes. show() keeps the screen weakly and notes that the capture screen presented
 * the mail, and the finish callback reads both.
 */
#include "src/Classes/SupportMail/SupportMailSheet.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/MailComposeViewController.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/Capture/CapturePresenter.h"
#include "src/Classes/Review/ReviewScreen.h"

void SupportMailSheet::show(const std::shared_ptr<CapturePresenter>& screen, const supportmail::Facts& facts)
{
    const std::string body = supportmail::body(facts, Bundle::main());
    if (!MailComposer::canSendMail())
        return;

    auto sheet = std::make_shared<MailComposeViewController>();
    MailComposer& mail = sheet->composer();
    // weak_from_this is empty unless a shared_ptr owns this sheet, and then the finish callback
    // never arrives here.
    mail.setMailComposeDelegate(weak_from_this());
    mail.setToRecipients({AppInfo::main().supportEmail()});
    mail.setSubject(localized(supportmail::subject));
    mail.setMessageBody(localized(body), true);
    m_fromViewController = true;
    m_screen = screen;
    screen->viewController()->presentViewController(sheet, true);
}

void SupportMailSheet::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    auto screen = m_screen.lock();
    if (!screen)
        return;
    std::shared_ptr<ui::ViewController> presenter;
    // After resetForLaunch the screen's ric() result supplies the view controller that dismisses;
    // with neither, nothing is dismissed.
    if (m_fromViewController)
        presenter = screen->viewController();
    else if (auto review = screen->ric())
        presenter = review->viewController();
    if (presenter)
        presenter->dismissViewController(true);
}
