#pragma once
#include "platform/dispatch/Dispatch.h"

#include <memory>

class UserDefaults;

// Counts the application's launches and returns to the foreground for the rating and mail prompts. A launch
// locks the count for 2.0 s on the run loop's clock, so the foreground entry that follows a launch at once is
// not counted a second time.
class LaunchCounter {
public:
    static constexpr double lockSeconds = 2.0;

    explicit LaunchCounter(UserDefaults& defaults) : m_defaults(defaults) {}
    ~LaunchCounter();

    // Locks, schedules the unlock (dropping an unlock still pending) and counts.
    void saveCountAndLock();
    void saveCountIfNotLocked();
    void removeCountLock();
    bool isLocked() const { return m_locked; }

    // "Count" and "Count2" restart at 1 when "Countv699" or "Count" reads 0 (the prompts' flags cleared with
    // them), else go up by one; "Countv699", "Countv699Mail" and "Countv699Review" go up by one from what they
    // read (8, 3 and 7 when never stored).
    void saveCount();

private:
    UserDefaults& m_defaults;
    bool m_locked = false;
    std::shared_ptr<dispatch::Timer> m_unlockTimer;
};
