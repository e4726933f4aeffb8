#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "tests/support/ClockWaits.h"
#include "tools/zentrix/ScriptWaits.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <gtest/gtest.h>

namespace applicationwaitstests {

namespace {

// The states the script driver's waits read, in the whole application.
using ApplicationWaits = WholeApplicationTest;

}

// "camera" means the capture screen takes a shot: through a camera switch, by its button or the Front Camera
// shortcut, it never holds while the switch is under way (the shot would wait for it, and its blur covers the
// shutter), and once it holds the shutter takes the shot, on the other camera.
TEST_F(ApplicationWaits, TheCameraHoldsOnlyOnceACameraSwitchHasEndedAndTheShutterTakesTheShot)
{
    ASSERT_TRUE(launchFor(screenroutes::ScreenRoute{}));
    ASSERT_TRUE(act({"set SHOOTING_MODE 2", ""}));
    const ScriptWaits waits = launcher::applicationWaits();
    auto* screen = dynamic_cast<ZentrixViewController*>(ZentrixAppDelegate::current()->viewController().get());
    ASSERT_TRUE(screen);
    size_t photos = 0;
    for (const char* command : {"tap switchCameraButton", "tap switchCameraButton", "shortcut Front Camera"}) {
        SCOPED_TRACE(command);
        const bool wasBack = screen->isBackCamera();
        ASSERT_TRUE(act({command, ""}));
        // Through the switch, whenever the camera counts as running the switch is over.
        bool heldBeforeTheSwitch = false;
        ASSERT_TRUE(runClockUntil([&] {
            const bool running = waits.cameraRunning();
            heldBeforeTheSwitch = heldBeforeTheSwitch || (running && screen->isBackCamera() == wasBack);
            return running && screen->isBackCamera() != wasBack;
        }));
        EXPECT_FALSE(heldBeforeTheSwitch);
        EXPECT_FALSE(screen->cameraSwitch().switchingCam());
        EXPECT_TRUE(ui::EventInjector::reaches(*screen->controls().captureButton()));
        ASSERT_TRUE(act({"tap captureButton", "run-ended"}));
        ASSERT_TRUE(waitFor("photos " + std::to_string(++photos)));
    }
}

// A script run on the run loop's manual clock (a test of the whole application) that waits for a Turbo recording's
// frames lets the clock run while it waits, so the camera's frames keep coming and the recording goes on as it
// does for `wait`, rather than standing still until the wait gives up.
TEST_F(ApplicationWaits, ATurboRecordingGoesOnWhileAScriptWaitsForItsFrames)
{
    ASSERT_TRUE(launchFor(screenroutes::ScreenRoute{.setup = {"Key_IsTurboModeOn true"}}));
    ASSERT_TRUE(act({"tap captureButton", ""}));
    ASSERT_TRUE(act({"waitfor turbo-frames 300 600", ""}));
    ASSERT_TRUE(act({"tap captureButton", "run-ended"}));
}

}
