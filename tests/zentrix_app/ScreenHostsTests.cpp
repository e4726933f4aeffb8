#include "tests/zentrix_core/AppDelegate/ShellTestFixture.h"
#include "tools/zentrix/ScreenHosts.h"

#include <gtest/gtest.h>

namespace ScreenHostsTests {

// The hosts reach the application they were pointed at, and do nothing without one.
TEST_F(ShellTest, TheScreensHostsReachTheApplicationTheyArePointedAt)
{
    launch();
    SettingsView::Host settings = screenhosts::settings({});
    ReviewImages::Host review = screenhosts::review({});

    log->clear();
    settings.registerForNotifications();
    review.setCaptureScreenVisible(false);
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(log->contains("didRegister:32"));
    EXPECT_TRUE(capture->visible);

    settings = screenhosts::settings(delegate);
    review = screenhosts::review(delegate);
    // The Settings screen's launch reminder registers through the application, as the shell does.
    settings.registerForNotifications();
    review.setCaptureScreenVisible(false);
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(log->contains("didRegister:32"));
    EXPECT_FALSE(capture->visible);
}

}
