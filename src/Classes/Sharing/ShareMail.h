#pragma once
#include "src/Classes/Sharing/PhotoMail.h"
#include "src/Classes/Sharing/ShareScreen.h"

#include <memory>

// The share side's mail of the selection: it starts each mail and answers it with the screen's popup and
// composer. The mail in progress is kept until the next one starts.
class ShareMail : public PhotoMailHost, public std::enable_shared_from_this<ShareMail> {
public:
    explicit ShareMail(std::shared_ptr<ShareScreen> screen) : m_screen(std::move(screen)) {}

    void emailImages();
    const std::shared_ptr<PhotoMail>& mail() const { return m_mail; }

    bool showPreparing() override;
    void removeShareIndicator() override;
    void presentComposer(std::shared_ptr<MailComposeViewController> composer) override;

private:
    const std::shared_ptr<ShareScreen> m_screen;
    std::shared_ptr<PhotoMail> m_mail;
};
