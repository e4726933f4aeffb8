/*
 * Checks how LaunchCounter counts launches in user defaults: which counters go up by one, which
 * restart at 1, when the two alert flags are cleared, and how a lock taken with a count keeps
 * later counts out until its delayed unlock. The fixture puts the main run loop on its manual
 * clock, so only advance() moves the lock's time, and gives the real clock back afterwards.
 */
#include "src/Classes/AppDelegate/LaunchCounter.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "tests/support/TempHome.h"

#include <array>
#include <optional>

namespace launchcountertests {

namespace {

class LaunchCounterTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock();
    }
    void TearDown() override
    {
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
};

}

TEST_F(LaunchCounterTest, CountsFromWhatIsStoredAndRestartsWhenACounterReadsZero)
{
    const char* counters[] = {keys::count, keys::count2, keys::countv699, keys::countv699Mail, keys::countv699Review};
    using Counts = std::array<std::optional<int64_t>, 5>;   // none: never stored
    struct Case {
        Counts stored;
        std::array<int64_t, 5> expected;
        bool flagsCleared;
    };
    // The cases run one after another on the same defaults, each first overwriting or removing all
    // five counters. In the second case a zero in the last counter alone is only counted up; in
    // the last, a zero first counter restarts the first two while the third goes from 20 to 21.
    for (const Case& c :
         std::initializer_list<Case>{{{}, {1, 1, 9, 4, 8}, true},   // absent v699 counters read 8, 3 and 7
                                     {{5, 7, 20, 2, 0}, {6, 8, 21, 3, 1}, false},
                                     {{5, 7, 0, 2, 0}, {1, 1, 1, 3, 1}, true},   // "Countv699" stored as 0 restarts too
                                     {{0, 7, 20, std::nullopt, std::nullopt}, {1, 1, 21, 4, 8}, true}}) {
        for (int i = 0; i < 5; ++i) {
            if (c.stored[i])
                defaults().setInteger(*c.stored[i], counters[i]);
            else
                defaults().removeObjectForKey(counters[i]);
        }
        // Both flags are set before each case, so a case that clears them shows it by reading
        // false.
        defaults().setBool(true, keys::isReviewAlertShown);
        defaults().setBool(true, keys::isEmailAlertShown);

        LaunchCounter(defaults()).saveCount();

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(defaults().integerForKey(counters[i]), c.expected[i]) << counters[i];
        EXPECT_EQ(defaults().boolForKey(keys::isReviewAlertShown), !c.flagsCleared);
        EXPECT_EQ(defaults().boolForKey(keys::isEmailAlertShown), !c.flagsCleared);
    }
    UserDefaults reread(defaults().file());
    EXPECT_EQ(reread.integerForKey(keys::countv699), 21);   // synchronised
}

TEST_F(LaunchCounterTest, ANewLockReplacesThePendingUnlock)
{
    LaunchCounter counter(defaults());
    // Each lock also counts: a fresh home has no count, so the first lock gives 1 and the second
    // 2, and the count tried while locked leaves 2.
    counter.saveCountAndLock();
    dispatch::RunLoop::main().advance(1.5);
    counter.saveCountAndLock();
    dispatch::RunLoop::main().advance(1.0);   // 2.5 s after the first lock, 1.0 s after the second
    EXPECT_TRUE(counter.isLocked());
    counter.saveCountIfNotLocked();
    EXPECT_EQ(defaults().integerForKey(keys::count), 2);

    // Now 2.0 s after the second lock, the lock is gone and a count goes through, giving 3.
    dispatch::RunLoop::main().advance(1.0);
    EXPECT_FALSE(counter.isLocked());
    counter.saveCountIfNotLocked();
    EXPECT_EQ(defaults().integerForKey(keys::count), 3);
}

}
