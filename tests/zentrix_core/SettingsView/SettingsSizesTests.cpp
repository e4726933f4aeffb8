#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/SettingsView/SettingsSizes.h"
#include "tests/support/HangLimit.h"

#include <gtest/gtest.h>

#include <atomic>

namespace settingssizestests {

namespace {

// A count the test holds until it lets it end, answering each count's number as its figures. Shared with the count,
// which outlives a test that fails while holding it.
struct HeldCount : std::enable_shared_from_this<HeldCount> {
    dispatch::Semaphore released;
    std::atomic<int> started = 0;
    std::atomic<bool> onMainThread = false;
    std::atomic<bool> sawStop = false;   // of the last count
    std::atomic<int> ended = 0;

    SettingsSizes::Count count()
    {
        return [this, self = shared_from_this()](const std::function<bool()>& stopped) {
            onMainThread = onMainThread || dispatch::isMainThread();
            const int number = ++started;
            released.wait(hangLimit);
            sawStop = stopped();
            ++ended;
            return SettingsSizes::Sizes{uint64_t(number), uint64_t(number) * 10};
        };
    }
};

}

// Asked at each opening, the count runs away from the main thread: the screen comes up at once, the rows show no
// figure until the first count ends, and a count asked for meanwhile is made once more after it, not once per asking.
TEST(SettingsSizesTest, CountsAwayFromTheScreenAndOnceMoreForAskingsMeanwhile)
{
    dispatch::RunLoop& runLoop = dispatch::RunLoop::main();
    auto shared = std::make_shared<HeldCount>();
    HeldCount& held = *shared;
    int told = 0;
    auto sizes = SettingsSizes::create(held.count(), [&] { ++told; });
    sizes->refresh();
    ASSERT_TRUE(runLoop.runUntil([&] { return held.started == 1; }, hangLimit));
    EXPECT_FALSE(held.onMainThread);
    EXPECT_FALSE(sizes->sizes());
    EXPECT_TRUE(sizes->counting());
    sizes->refresh();
    sizes->refresh();

    held.released.signal();
    ASSERT_TRUE(runLoop.runUntil([&] { return told == 1; }, hangLimit));
    EXPECT_EQ(sizes->sizes(), (SettingsSizes::Sizes{1, 10}));
    EXPECT_TRUE(sizes->counting());   // the one asked for meanwhile
    held.released.signal();
    ASSERT_TRUE(runLoop.runUntil([&] { return told == 2; }, hangLimit));
    EXPECT_EQ(sizes->sizes(), (SettingsSizes::Sizes{2, 20}));
    EXPECT_FALSE(sizes->counting());
    EXPECT_EQ(held.started, 2);
    EXPECT_FALSE(held.sawStop);
}

// A quit does not wait for a count: the one under way is told to stop.
TEST(SettingsSizesTest, TheApplicationTerminatingStopsACount)
{
    dispatch::RunLoop& runLoop = dispatch::RunLoop::main();
    auto shared = std::make_shared<HeldCount>();
    HeldCount& held = *shared;
    auto sizes = SettingsSizes::create(held.count(), [] {});
    sizes->refresh();
    ASSERT_TRUE(runLoop.runUntil([&] { return held.started == 1; }, hangLimit));
    NotificationCenter::defaultCenter().post(ui::ApplicationWillTerminateNotification, nullptr);
    held.released.signal();
    ASSERT_TRUE(runLoop.runUntil([&] { return held.ended == 1; }, hangLimit));
    EXPECT_TRUE(held.sawStop);
}

}
