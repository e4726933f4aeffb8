#include "tools/zentrix/ScriptDriver.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/services/intents/IntentSystem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/ZTAppContextHelper.h"
#include "src/ZTCameraCaptureIntent.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/UiTest.h"

#include <cstdio>
#include <sstream>

namespace lockscreenscripttests {

namespace {

class LockScreenScriptTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui::DeviceModel::apply(*ui::DeviceModel::find("iPhone16,1"));   // lock-screen capture needs system 18
        std::string pattern = (std::filesystem::temp_directory_path() / "zentrix-lockscreen-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        paths::setHome(home);
    }
    void TearDown() override
    {
        UiTest::TearDown();
        paths::setHome({});
        std::filesystem::remove_all(home);
    }
    // The photo output answers in real time; the run's next shot waits on the run loop's clock.
    size_t shootUntil(size_t wanted)
    {
        const std::filesystem::path content = LockedCameraCaptureManager::shared().contentRoot();
        auto shots = [&] {
            size_t count = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(content))
                count += entry.path().filename() == "p.im";
            return count;
        };
        runClockUntil([&] { return shots() >= wanted; }, 0.1);
        return shots();
    }
    Result<void> run(const std::string& script)
    {
        std::istringstream input(script);
        return driver.run(input, "lockscreen.zts");
    }

    std::filesystem::path home;
    ScriptDriver driver;
};

}

TEST_F(LockScreenScriptTest, ShotsTakenOnTheLockScreenReachTheApplicationsStore)
{
    ZTCaptureContext settings;
    settings.shootingMode = 3;   // runs of five
    settings.defaultCameraIsRear = 0;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(settings));

    PhotoManager store(home / "Library" / "photos");
    store.reloadData();
    ZTAppContextHelper application(&store);
    application.imports()->retrieveCapturedContentWithCompletion([] {});

    EXPECT_FALSE(run("lockscreen shutter\n"));   // nothing open yet
    ASSERT_TRUE(run("lockscreen open\nlockscreen shutter\n").ok());
    EXPECT_EQ(shootUntil(5), 5u);
    ASSERT_TRUE(run("lockscreen close\n").ok());
    application.waitForPendingWork();
    EXPECT_EQ(store.allPhotos().size(), 5u);
    EXPECT_EQ(store.groups().size(), 1u);
}

// Closed during a run without a pause, the listing holds every shot the count says, the last ones landing on the
// way out too.
TEST_F(LockScreenScriptTest, ClosingDuringARunListsEveryShotItCounts)
{
    ZTCaptureContext settings;
    settings.shootingMode = 1;
    settings.defaultCameraIsRear = 0;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(settings));
    ASSERT_TRUE(run("lockscreen open\nlockscreen shutter\n").ok());
    ASSERT_GE(shootUntil(2), 2u);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(run("lockscreen close\n").ok());
    const std::string printed = testing::internal::GetCapturedStdout();
    int counted = -1;
    ASSERT_EQ(std::sscanf(printed.c_str(), "lock-screen shots: %d", &counted), 1) << printed;
    size_t listed = 0;
    for (size_t at = printed.find("lock-screen shot "); at != std::string::npos;
         at = printed.find("lock-screen shot ", at + 1))
        ++listed;
    EXPECT_EQ(listed, size_t(counted)) << printed;
}

// The listing reads the session's folder as the application does, following no link: a folder of shots linked in
// from outside, or a file linked into a shot, is not listed.
TEST_F(LockScreenScriptTest, TheListingOfShotsFollowsNoLink)
{
    namespace fs = std::filesystem;
    ZTCaptureContext settings;
    settings.shootingMode = 2;   // one photo
    settings.defaultCameraIsRear = 0;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(settings));
    ASSERT_TRUE(run("lockscreen open\nlockscreen shutter\n").ok());
    ASSERT_EQ(shootUntil(1), 1u);
    fs::path shot;
    for (const auto& entry : fs::recursive_directory_iterator(LockedCameraCaptureManager::shared().contentRoot()))
        if (entry.path().filename() == "p.im")
            shot = entry.path().parent_path();
    ASSERT_FALSE(shot.empty());
    const fs::path outside = home / "outside";
    fs::create_directories(outside / "9999");
    ASSERT_TRUE(files::writeAtomically(outside / "9999" / "p.im", std::vector<uint8_t>(16, 1)));
    fs::create_directory_symlink(outside / "9999", shot.parent_path() / "9998");
    fs::create_symlink(outside / "9999" / "p.im", shot / "linked.im");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(run("lockscreen close\n").ok());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("lock-screen shot " + shot.filename().string()), std::string::npos) << printed;
    EXPECT_EQ(printed.find("9998"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("linked.im"), std::string::npos) << printed;
}

// The lock screen's settings button is disabled while its run goes on: the script is told so at once, and the
// button opens the application once the run is stopped.
TEST_F(LockScreenScriptTest, ADisabledButtonStopsTheScriptSayingSo)
{
    ZTCaptureContext settings;
    settings.shootingMode = 0;   // continuous: the run it starts by itself goes on until stopped
    settings.captureAtLaunchFromWidgetEnabled = true;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(settings));
    ASSERT_TRUE(run("lockscreen open\nlockscreen waitfor camera\n").ok());
    ASSERT_GE(shootUntil(1), 1u);
    const Result<void> pressed = run("lockscreen settings\n");
    ASSERT_FALSE(pressed);
    EXPECT_EQ(pressed.error().message,
              "lockscreen.zts:1: the lock screen's settings button is disabled while its run goes on (lockscreen "
              "shutter stops the run)");
    ASSERT_TRUE(run("lockscreen shutter\nlockscreen waitfor run-ended\nlockscreen close\n").ok());
}

// The widget extension runs in its own process: its control's tap reaches the system, which opens the
// lock-screen capture; opened that way, the capture shoots a run by itself.
TEST_F(LockScreenScriptTest, TheWidgetsControlOpensTheLockScreenCaptureShootingARunByItself)
{
    ZTCaptureContext settings;
    settings.shootingMode = 3;   // runs of five
    settings.captureAtLaunchFromWidgetEnabled = true;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(settings));

    ASSERT_TRUE(run("widget control\n").ok());
    EXPECT_EQ(shootUntil(5), 5u);
    EXPECT_TRUE(run("widget control\n").ok());   // a second tap while it is open keeps the one capture
    ASSERT_TRUE(run("lockscreen close\n").ok());
    EXPECT_TRUE(intentsystem::takeCaptureExtensionRequests()->empty());
}

}
