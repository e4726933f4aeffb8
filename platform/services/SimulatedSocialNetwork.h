#pragma once
#include "platform/services/SocialNetwork.h"

#include <mutex>

// The social network here: no network is reached; what it answers is set by a test or a script. Its login
// comes back to the application as a URL of its own scheme, as a real network's does.
class SimulatedSocialNetwork : public SocialNetwork {
public:
    struct Answers {
        bool reachable = true;
        bool loggedIn = false;           // a login kept from before: the session opens without an interface
        bool userCancels = false;        // the user turns down the login interface and permission requests
        bool permissionGranted = true;   // a publish permission asked for is granted (unless cancelled)
        bool profileFails = false;       // the profile request fails (an expired login)
        bool uploadFails = false;        // every photo upload fails (the network turns it down)
    };

    static constexpr char callbackScheme[] = "fbsimulated";

    void setAnswers(const Answers& answers);
    Answers answers() const;

    bool isReachable() const override;
    bool openActiveSessionWithReadPermissions(bool allowLoginUI, StateHandler handler) override;
    bool hasActiveSession() const override;
    bool isOpen() const override;
    std::vector<std::string> permissions() const override;
    void requestMe(Completion completion) override;
    void requestNewPublishPermissions(const std::vector<std::string>& permissions, const std::string& audience,
                                      Completion completion) override;
    void requestUploadPhoto(const Image& photo, Completion completion) override;
    // Ends a login shown through the interface: the session opens, or fails when the user cancels.
    bool handleOpenURL(const std::string& url) override;
    void handleDidBecomeActive() override;
    void closeAndClearTokenInformation() override;

    // The URL the login interface sends back once the user has answered it.
    static std::string loginCallbackURL();
    // Whether a login interface is up, waiting for the user.
    bool isShowingLoginInterface() const;
    // The photos the network took, oldest first, as the JPEG files a post is sent as (decoded when drawn).
    std::vector<Image> uploads() const;
    size_t uploadCount() const;

private:
    void changeState(SocialSessionState state, std::optional<SocialNetworkError> error);

    mutable std::mutex m_mutex;   // guards the members below; answers may be set from a script's thread
    Answers m_answers;
    StateHandler m_handler;
    SocialSessionState m_state = SocialSessionState::Created;
    bool m_active = false;
    bool m_loginShown = false;
    std::vector<std::string> m_permissions;
    // What a network keeps of a post: the file sent, not the application's picture, which goes once it is sent.
    std::vector<plist::Data> m_uploads;
};
