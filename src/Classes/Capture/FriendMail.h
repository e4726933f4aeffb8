#pragma once
#include "platform/services/MailComposer.h"

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

// The tell-a-friend mail the capture screen offers: a composer with the download link, presented over the screen,
// which is told it is off screen until the composer is done.
class FriendMail : public MailComposerDelegate, public std::enable_shared_from_this<FriendMail> {
public:
    struct Host {
        // Presents over the capture screen, animated; and dismisses what it presented.
        std::function<void(std::shared_ptr<ui::ViewController>)> present;
        std::function<void()> dismissPresented;
        std::function<void(bool)> setIsVisible;
    };

    explicit FriendMail(Host host) : m_host(std::move(host)) {}

    // Presents the composer; false when the device cannot send mail.
    bool compose();

    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

private:
    Host m_host;
};
