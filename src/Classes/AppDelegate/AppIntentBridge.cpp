/*
 * Receives intent hand-overs through one lazily built shared instance. The payload is only logged,
 * as its text or a placeholder when it is not a string, so every call sets the same flag.
 */
#include "src/Classes/AppDelegate/AppIntentBridge.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"

AppIntentBridge& AppIntentBridge::sharedInstance()
{
    static AppIntentBridge bridge;
    return bridge;
}

void AppIntentBridge::executeFeatureWithInfo(const plist::Value& info)
{
    zlog::debug("executeFeatureWithInfo, ", info.isString() ? *info.stringPtr() : std::string("(not text)"));
    UserDefaults::standardUserDefaults().setInteger(1, keys::launchedFromLockOrControlCenter);
}
