#pragma once
#include "platform/foundation/PlistValue.h"

// The requests to the maker's server and the push payloads: what the shell starts of them at launch.
class ServerRequests {
public:
    virtual ~ServerRequests() = default;
    // The payload of a remote notification that launched the application (the launch options carry it).
    virtual void handleLaunchOptions(const plist::Dict& launchOptions) = 0;
    // The two promotion entries, fetched in the background.
    virtual void getPromoLinks() = 0;
    virtual void getPromo2Links() = 0;
};
