#pragma once
#include "platform/services/MailComposer.h"
#include "src/Classes/SupportMail/SupportMail.h"

#include <memory>

class CapturePresenter;

// The support mail, written over the capture screen with the system's facts and dismissed from it when done.
class SupportMailSheet : public MailComposerDelegate, public std::enable_shared_from_this<SupportMailSheet> {
public:
    // Presents the mail over `screen`, when the device can send mail.
    void show(const std::shared_ptr<CapturePresenter>& screen, const supportmail::Facts& facts);
    // A launch starts with the mail not yet shown from the capture screen.
    void resetForLaunch() { m_fromViewController = false; }

    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

private:
    std::weak_ptr<CapturePresenter> m_screen;
    bool m_fromViewController = false;
};
