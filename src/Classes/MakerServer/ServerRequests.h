#pragma once
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <vector>

// The requests to the maker's server and the push payloads: what the shell hands them.
class ServerRequests {
public:
    virtual ~ServerRequests() = default;
    // The payload of a remote notification that launched the application (the launch options carry it).
    virtual void handleLaunchOptions(const plist::Dict& launchOptions) = 0;
    // The two promotion entries, fetched in the background.
    virtual void getPromoLinks() = 0;
    virtual void getPromo2Links() = 0;
    // The system's answer to a registration for remote notifications.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) = 0;
    // A notification while the application runs, once the shell has decided to show it.
    virtual void didReceiveRemoteNotification(const plist::Dict& payload) = 0;
};
