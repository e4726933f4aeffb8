#pragma once
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MailComposer.h"

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// The mail that recommends the application from the review screen: a composer presented from the screen and
// dismissed when the person sends or cancels it.
class RecommendationMail : public MailComposerDelegate, public std::enable_shared_from_this<RecommendationMail> {
public:
    static constexpr char subject[] = "Check out Zentrix on the App Store";
    static constexpr char productWebSiteURL[] = "https://www.tessaro.com";

    // "Check out Zentrix!", the store page's link, and the links to the web site and the demonstration video.
    static std::string htmlBody();

    // Nothing when the device cannot send mail.
    void presentFrom(const std::shared_ptr<ui::ViewController>& presenter);
    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

    const std::shared_ptr<MailComposeViewController>& sheet() const { return m_sheet; }

private:
    std::weak_ptr<ui::ViewController> m_presenter;
    std::shared_ptr<MailComposeViewController> m_sheet;
};
