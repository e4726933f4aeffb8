#pragma once
#include "src/Classes/Sharing/FacebookUpload.h"
#include "src/Classes/Sharing/ShareScreen.h"

#include <functional>
#include <memory>

// The share side's upload of the selection to the social network, there only when the application can sign in
// to it: it makes the upload on first use, keeps it (it observes the sign-in) and answers it with the screen's
// popup.
class ShareFacebook : public FacebookUploadHost, public std::enable_shared_from_this<ShareFacebook> {
public:
    ShareFacebook(std::shared_ptr<ShareScreen> screen, std::shared_ptr<SocialNetworkSignIn> signIn)
        : m_screen(std::move(screen)), m_signIn(std::move(signIn))
    {
    }

    bool available() const { return m_signIn != nullptr; }
    void shareOnFacebook();
    const std::shared_ptr<FacebookUpload>& upload() const { return m_upload; }

    void whenScreenFree(std::function<void()> start) override { m_screen->afterJobs(std::move(start)); }
    void showUploading() override;
    void removeShareIndicator() override;

private:
    const std::shared_ptr<ShareScreen> m_screen;
    const std::shared_ptr<SocialNetworkSignIn> m_signIn;
    std::shared_ptr<FacebookUpload> m_upload;
};
