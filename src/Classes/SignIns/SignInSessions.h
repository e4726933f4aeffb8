#pragma once
#include <string>

// The social-network and Flickr sign-ins: what the shell hands them.
class SignInSessions {
public:
    virtual ~SignInSessions() = default;
    // Tests the stored Flickr token; the shell calls it on a background thread.
    virtual void authorizeFlickr() = 0;
    // A URL of no host of the shell's own: the social network's login callback while its login is under way,
    // else the Flickr authorisation callback. Answers whether it was handled.
    virtual bool handleOpenURL(const std::string& url) = 0;
    virtual void applicationDidBecomeActive() = 0;
};
