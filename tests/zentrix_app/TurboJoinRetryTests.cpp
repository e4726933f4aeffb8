// A Turbo recording whose last join failed on a full disk, with the application as the driver starts it: a take
// begun while the disk is still full is refused and ends its run, and after "Process Last Session ?" the capture
// screen is the camera again for what is asked of it from outside (before, Process left it counted as covered by a
// screen, so Capture at Launch started nothing and leaving the application did not stop a take).

#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/FileSizeLimit.h"
#include "tools/zentrix/ScriptWaits.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace turbojoinretrytests {

namespace {

ZentrixViewController& capture()
{
    return dynamic_cast<ZentrixViewController&>(*ZentrixAppDelegate::current()->viewController());
}

const ScriptWaits& waits()
{
    static const ScriptWaits made = launcher::applicationWaits();
    return made;
}

constexpr int64_t firstTake = 25;
constexpr int64_t secondTake = 5;

class TurboJoinRetry : public WholeApplicationTest {
protected:
    // Turbo mode, a take of 25 frames recorded, then a disk with room for a take of 5 but not for it joined onto the
    // first: the take is recorded, its join fails ("Error"), and the alert is answered. The disk stays full.
    bool failAJoin()
    {
        if (!launchFor(screenroutes::ScreenRoute{.setup = {"Key_IsTurboModeOn true", "SHOOTING_MODE 5"}}))
            return false;
        if (!act({"tap captureButton", "run-ended"}) || !recorded())
            return false;
        EXPECT_EQ(waits().turboFrames(), firstTake);
        // The first take's movie and a fifth more: room for the second take's movie, not for the two joined.
        const auto movie = std::filesystem::file_size(TurboRecordingFiles::inHome().current);
        m_full.emplace(movie + movie / 10);
        return act({"set SHOOTING_MODE 3", ""}) && act({"tap captureButton", "run-ended"})
            && act({"waitfor view alert.OK", ""}) && act({"press OK", "camera"});
    }

    void makeRoom() { m_full.reset(); }

    // The failed join retried from the library button's "Process Last Session ?", with room: the camera shows again.
    bool retryWithProcess()
    {
        makeRoom();
        return act({"tap libraryButton", "view alert.Process"}) && act({"press Process", ""}) && recorded()
            && waitFor("camera");
    }

    // Once the run has ended and the recording's movie holds every frame it counted.
    bool recorded()
    {
        EXPECT_TRUE(runClockUntil([] { return waits().turboRecorded(); }));
        return waits().turboRecorded();
    }

    // A run that ended as any other: the other screens' buttons back, the recording ended.
    static void expectEndedRun()
    {
        EXPECT_TRUE(capture().shootingHasEnded());
        EXPECT_FALSE(capture().session().turboRecording());
        EXPECT_TRUE(capture().controls().infoButton()->isEnabled());
        EXPECT_TRUE(waits().viewShown("moreButton"));
    }

private:
    std::optional<FileSizeLimit> m_full;
};

}

// The shutter pressed while the disk is still too full: the recorder refuses the take (the join fails again, told
// once more), and the run ends as it would after any take. With room again the next press records a take of 5, joined
// after the 30 kept.
TEST_F(TurboJoinRetry, ATakeTheRecorderRefusesEndsItsRunAndTheNextRecordsOnceThereIsRoom)
{
    ASSERT_TRUE(failAJoin());
    ASSERT_TRUE(act({"tap captureButton", "view alert.OK"}));
    ASSERT_TRUE(waitFor("run-ended"));
    ASSERT_TRUE(act({"press OK", "camera"}));
    expectEndedRun();
    EXPECT_EQ(waits().turboFrames(), firstTake + secondTake);

    makeRoom();
    ASSERT_TRUE(act({"tap captureButton", "run-ended"}));
    ASSERT_TRUE(recorded());
    EXPECT_EQ(waits().turboFrames(), firstTake + 2 * secondTake);
}

// After Process, the Capture at Launch shortcut records a take: the camera is what shows.
TEST_F(TurboJoinRetry, AfterProcessTheCaptureAtLaunchShortcutRecordsATake)
{
    ASSERT_TRUE(failAJoin());
    ASSERT_TRUE(retryWithProcess());
    EXPECT_EQ(waits().turboFrames(), firstTake + secondTake);
    ASSERT_TRUE(act({"shortcut Capture at Launch", "turbo-frames 35"}));
    ASSERT_TRUE(waitFor("run-ended"));
    ASSERT_TRUE(recorded());
    EXPECT_EQ(waits().turboFrames(), firstTake + 2 * secondTake);
}

// After Process, a take stops when the person leaves the application, Settings' Capture at Launch starts a run as
// the application becomes active again, and a quit stops that take at once; each movie holds every frame counted.
TEST_F(TurboJoinRetry, AfterProcessLeavingStopsATakeCaptureAtLaunchStartsOneAndAQuitStopsIt)
{
    ASSERT_TRUE(failAJoin());
    ASSERT_TRUE(retryWithProcess());
    ASSERT_TRUE(act({"set SHOOTING_MODE 0", ""}));
    ASSERT_TRUE(act({"tap captureButton", "turbo-frames 31"}));
    ASSERT_TRUE(act({"background", "run-ended"}));
    ASSERT_TRUE(recorded());
    ASSERT_TRUE(act({"foreground", "camera"}));
    expectEndedRun();

    const int64_t before = waits().turboFrames();
    ASSERT_TRUE(act({"set isAutoOn true", ""}));
    ASSERT_TRUE(act({"background", ""}));
    ASSERT_TRUE(act({"foreground", "turbo-frames " + std::to_string(before + 1)}));
    ui::Application::shared().terminate();
    EXPECT_TRUE(capture().shootingHasEnded());
    EXPECT_TRUE(waits().turboRecorded());
    EXPECT_GT(waits().turboFrames(), before);
}

}
