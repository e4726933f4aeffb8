/*
 * Presents the mail composer with the invitation text and an HTML link built from the app's store
 * identifier, and dismisses it when the composer finishes. The host's visibility flag is cleared
 * while the sheet covers the screen and set again on finish, so the capture screen's prompts stay
 * quiet meanwhile.
 */
#include "src/Classes/Capture/FriendMail.h"

#include "platform/services/MailComposeViewController.h"
#include "src/Classes/AppDelegate/AppInfo.h"

bool FriendMail::compose()
{
    // Returns false without presenting when the device cannot send mail, so the caller saves
    // nothing.
    if (!MailComposer::canSendMail())
        return false;
    auto sheet = std::make_shared<MailComposeViewController>();
    MailComposer& mail = sheet->composer();
    // Held weakly, so the composer does not keep FriendMail alive.
    mail.setMailComposeDelegate(weak_from_this());
    mail.setSubject("Try Zentrix, you'll love it!");
    // The trailing true marks the body as HTML, which the link needs.
    mail.setMessageBody(
        "Zentrix, the widely-popular iPhone app that allows you to shoot up to 60 high quality photos per second in "
        "Turbo "
        "Mode, preview in full-screen, then save only your favorites, is available NOW! Instantly export photos as a "
        "high "
        "quality video and share from within the app. Zentrix is rated 4.5 out of 5 stars with over 5,000 reviews!"
        "<br/><br/><a href=\"https://itunes.apple.com/app/id"
            + AppInfo::main().appStoreIdentifier() + "\">Install Zentrix for iOS</a>",
        true);
    if (m_host.present)
        m_host.present(sheet);
    if (m_host.setIsVisible)
        m_host.setIsVisible(false);
    return true;
}

// Every result dismisses the sheet and restores visibility in the same way.
void FriendMail::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    if (m_host.dismissPresented)
        m_host.dismissPresented();
    if (m_host.setIsVisible)
        m_host.setIsVisible(true);
}
