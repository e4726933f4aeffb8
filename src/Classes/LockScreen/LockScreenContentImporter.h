#pragma once
#include <functional>

// The lock-screen capture bridge (ZTAppContextHelper): imports the photos taken on the lock screen into the
// photo store, one new group per session folder, in a background task.
class LockScreenContentImporter {
public:
    virtual ~LockScreenContentImporter() = default;
    // Returns at once.
    virtual void retrieveCapturedContentWithCompletion(std::function<void()> completion) = 0;
};
