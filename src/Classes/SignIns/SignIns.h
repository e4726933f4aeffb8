#pragma once
#include "src/Classes/SignIns/FlickrSignIn.h"
#include "src/Classes/SignIns/SignInSessions.h"
#include "src/Classes/SignIns/SocialNetworkSignIn.h"

#include <memory>

// The social-network and Flickr sign-ins, and which of them a URL handed to the application is for.
class SignIns : public SignInSessions {
public:
    SignIns(std::shared_ptr<SocialNetworkSignIn> social, std::shared_ptr<FlickrSignIn> flickr)
        : m_social(std::move(social)), m_flickr(std::move(flickr))
    {
    }

    const std::shared_ptr<SocialNetworkSignIn>& social() const { return m_social; }
    const std::shared_ptr<FlickrSignIn>& flickr() const { return m_flickr; }

    void authorizeFlickr() override { m_flickr->authorizeFlickr(); }
    // Exactly "zentrix://auth" (with its query) is Flickr's callback; any other URL is the social network's
    // while its sign-in is under way, and is refused otherwise. A refusal is logged with the scheme and host
    // only, never the query.
    bool handleOpenURL(const std::string& url) override;
    void applicationDidBecomeActive() override { m_social->applicationDidBecomeActive(); }

private:
    std::shared_ptr<SocialNetworkSignIn> m_social;
    std::shared_ptr<FlickrSignIn> m_flickr;
};
