#pragma once
#include "platform/foundation/PlistValue.h"

// A hand-over from a lock-screen or control intent: marks that the next activation should press the shutter.
class AppIntentBridge {
public:
    static AppIntentBridge& sharedInstance();
    // Sets "launchedFromLockOrControlCenter" to 1 (not written to disk until the next synchronise).
    void executeFeatureWithInfo(const plist::Value& info);

private:
    AppIntentBridge() = default;
};
