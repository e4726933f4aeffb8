#include "tests/zentrix_core/AppDelegate/ShellTestFixture.h"
#include "tools/zentrix/ScreenHosts.h"

#include <gtest/gtest.h>

namespace ScreenHostsTests {

// The hosts reach the application they were pointed at, once it is made, and do nothing before.
TEST_F(ShellTest, TheScreensHostsReachTheApplicationOnceItIsMade)
{
    launch();
    auto application = std::make_shared<std::weak_ptr<ZentrixAppDelegate>>();
    SettingsView::Host settings = screenhosts::settings(application);
    ReviewImages::Host review = screenhosts::review(application);

    log->clear();
    settings.registerForNotifications();
    review.setCaptureScreenVisible(false);
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(log->contains("didRegister:32"));
    EXPECT_TRUE(capture->visible);

    *application = delegate;
    // The Settings screen's launch reminder registers through the application, as the shell does.
    settings.registerForNotifications();
    review.setCaptureScreenVisible(false);
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(log->contains("didRegister:32"));
    EXPECT_FALSE(capture->visible);
}

}
