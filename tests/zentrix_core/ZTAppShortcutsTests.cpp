/*
 * Checks the application's shortcut list and the intent bridge. ShortcutsProvider must return
 * exactly three shortcuts in a fixed order, each backed by an OpenURLIntent that opens the
 * application. spokenPhrase puts in the application name it is given. The bridge writes its mark
 * into user defaults, and the TempHome fixture keeps those defaults apart for each test.
 */
#include "src/ZTAppShortcuts.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/AppDelegate/AppIntentBridge.h"
#include "src/Classes/Keys.h"
#include "tests/support/TempHome.h"

namespace ztappshortcutstests {

TEST(ShortcutsProvider, ThreeShortcutsInOrderEachOpeningTheApplication)
{
    const std::vector<AppShortcut> shortcuts = ShortcutsProvider::appShortcuts();
    ASSERT_EQ(shortcuts.size(), 3u);
    struct Expected {
        const char* phrase;
        const char* shortTitle;
        const char* image;
        const char* intentTitle;
        const char* url;
    };
    const Expected expected[] = {
        {"Launch Zentrix and start capture on launch", "Capture at Launch", "hare.circle", "Open Capture at launch",
         "zentrix://openCaptureAtLaunch"},
        {"Launch Zentrix to front camera", "Front Camera", "arrow.trianglehead.2.clockwise.rotate.90.camera",
         "Open Front Cam", "zentrix://openFrontCam"},
        {"Launch Zentrix and capture at 48MP", "48MP Mode", "48.circle", "Open 48 MP", "zentrix://open48MP"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shortcuts[i].spokenPhrase("Zentrix"), expected[i].phrase);
        EXPECT_EQ(shortcuts[i].shortTitle, expected[i].shortTitle);
        EXPECT_EQ(shortcuts[i].systemImageName, expected[i].image);
        // The cast fails, and the test stops for that shortcut, if its intent is any other type.
        auto intent = std::dynamic_pointer_cast<OpenURLIntent>(shortcuts[i].intent);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->title(), expected[i].intentTitle);
        EXPECT_EQ(intent->url(), expected[i].url);
        EXPECT_TRUE(intent->openAppWhenRun());
    }
}

class AppIntentBridgeTest : public TempHome {};

// Running a feature stores 1 under the launch key, and the next activation reads that value.
TEST_F(AppIntentBridgeTest, ExecuteFeatureMarksTheNextActivation)
{
    AppIntentBridge::sharedInstance().executeFeatureWithInfo("control");
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(keys::launchedFromLockOrControlCenter), 1);
}

}
