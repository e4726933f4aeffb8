#pragma once
#include "platform/graphics/Image.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class SocialSessionState { Created, Opening, Open, Closed, ClosedLoginFailed };

struct SocialNetworkError {
    std::string localizedDescription;
    bool userCancelled = false;   // the user turned the login or the permission down
};

// The social network's client, as this application uses it: one active session that is opened (from a kept
// login, or through the network's login interface), tested, granted more permissions, and closed. Handlers
// and completions run on the main queue.
class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;

    // Whether the network's web host can be reached now; may block for a short time-out.
    virtual bool isReachable() const = 0;

    using StateHandler = std::function<void(SocialSessionState, const std::optional<SocialNetworkError>&)>;
    // Opens the active session with read permissions; the login interface is shown only when allowed. Answers
    // whether a kept login opens it without any interface. The handler hears every later change of state.
    virtual bool openActiveSessionWithReadPermissions(bool allowLoginUI, StateHandler handler) = 0;
    virtual bool hasActiveSession() const = 0;
    virtual bool isOpen() const = 0;
    virtual std::vector<std::string> permissions() const = 0;

    using Completion = std::function<void(const std::optional<SocialNetworkError>&)>;
    // The user's own profile: whether the open session really works.
    virtual void requestMe(Completion completion) = 0;
    virtual void requestNewPublishPermissions(const std::vector<std::string>& permissions, const std::string& audience,
                                              Completion completion) = 0;
    // Posts one photo, without a caption, to the user's own photos; needs an open session with publish
    // permission.
    virtual void requestUploadPhoto(const Image& photo, Completion completion) = 0;

    // A URL the network's login sends back to the application: answers whether it was the network's.
    virtual bool handleOpenURL(const std::string& url) = 0;
    virtual void handleDidBecomeActive() = 0;
    virtual void closeAndClearTokenInformation() = 0;
};
