#include "tests/zentrix_app/SweepDevices.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/av/capture/PhotoOutput.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/HeldPhotoPictures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace outsiderequestsmomentstests {

namespace {

// The request table's moments that a screen over the camera does not make: each moment of a run under way, an alert
// over the camera, and trips away and shortcuts that come while the camera cannot carry them out.
class OutsideRequestMoment : public WholeApplicationTest, public testing::WithParamInterface<std::string> {
protected:
    std::string machine() const override { return GetParam(); }

    static ZentrixViewController& capture()
    {
        return dynamic_cast<ZentrixViewController&>(*ZentrixAppDelegate::current()->viewController());
    }
    // The application's own shots.
    static int64_t shots() { return capture().shooting().run().savedImagesCount(); }
    static size_t stored() { return PhotoManager::instance().allPhotos().size(); }

    // Launched in the smallest photos, with these settings stored.
    bool launch(const std::vector<std::pair<std::string, int64_t>>& settings)
    {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setInteger(1, "RESOLUTIONCHANGED");
        defaults.setInteger(0, "RESOLUTIONSCALE");
        for (const auto& [key, value] : settings)
            defaults.setInteger(value, key);
        return launchFor(screenroutes::ScreenRoute{});
    }

    // A command whose state holds at once: no time passes after it on the run loop's clock.
    bool actAtOnce(const std::string& command) { return act({command, "shown captureButton"}); }

    // Once the run, and whatever came of what was asked during it, has ended on a camera a person can shoot with.
    bool settledOnTheCamera()
    {
        if (!waitFor("run-ended") || !waitFor("camera"))
            return false;
        settle(2);
        return waitFor("run-ended");
    }
};

// What the run is doing when Capture at Launch is asked for.
enum class Moment { PhotoInFlight, NextOnesDelay, CountsLastPhoto, UnderAnAlert };

const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::PhotoInFlight: return "a photo in flight";
    case Moment::NextOnesDelay: return "the next photo's delay";
    case Moment::CountsLastPhoto: return "the count's last photo on its way to the store";
    case Moment::UnderAnAlert: return "an alert over the run";
    }
    return "";
}

}

// Capture at Launch asked for at any moment of a counted run is that run: a photo in flight (the camera slow to
// hand it back), the delay before the next photo, the count's last photo taken and still on its way to the store,
// and an alert over the camera meanwhile (the request cannot be carried out until it is answered, by when the run
// has ended). The run takes the count the person set, no more, and nothing starts after it.
TEST_P(OutsideRequestMoment, CaptureAtLaunchAtAnyMomentOfARunIsThatRun)
{
    // Photos larger than any preview, so that only a photo's picture is held back.
    ASSERT_TRUE(launch({{"SHOOTING_MODE", 3}, {"TIMERKEY", 0}, {"RESOLUTIONSCALE", 2}}));
    ASSERT_TRUE(act({"set DELAY_STRING 1/2 seconds", ""}));
    HeldPhotoPictures camera;
    const av::Dimensions photoSize = capture().session().stillPhotoOutput()->maxPhotoDimensions();
    const ShootingRun& run = capture().shooting().run();
    std::shared_ptr<ui::AlertView> alert;
    for (Moment moment :
         {Moment::PhotoInFlight, Moment::NextOnesDelay, Moment::CountsLastPhoto, Moment::UnderAnAlert}) {
        SCOPED_TRACE(nameOf(moment));
        const int64_t before = shots();
        const size_t storedBefore = stored();
        if (moment == Moment::PhotoInFlight)
            camera.hold(photoSize);
        ASSERT_TRUE(actAtOnce("tap captureButton"));
        switch (moment) {
        case Moment::PhotoInFlight:
            // Told captured, its picture held back: the photo is in flight, the next one's delay going.
            ASSERT_TRUE(runClockUntil([&] { return camera.holdsAPhoto() && shots() == before + 1; }));
            ASSERT_TRUE(capture().shooting().photos().takingPhoto());
            break;
        case Moment::NextOnesDelay:
            // The first photo stored; the clock stands still in the half second before the next.
            ASSERT_TRUE(runClockUntil([&] { return shots() == before + 1; }));
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
                [&] { return stored() == storedBefore + 1 && !capture().shooting().photos().takingPhoto(); }));
            ASSERT_TRUE(run.sessionRunning());
            break;
        case Moment::CountsLastPhoto:
            // The fourth stored, the fifth held once told captured: the run has ended at its count, its last photo
            // still to be stored.
            ASSERT_TRUE(runClockUntil([&] { return shots() == before + 4; }));
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return stored() == storedBefore + 4; }));
            camera.hold(photoSize);
            ASSERT_TRUE(runClockUntil([&] { return camera.holdsAPhoto() && !run.sessionRunning(); }));
            ASSERT_EQ(shots(), before + 5);
            break;
        case Moment::UnderAnAlert:
            ASSERT_TRUE(runClockUntil([&] { return stored() == storedBefore + 1; }));
            alert = std::make_shared<ui::AlertView>("A notice", "Over the run", std::weak_ptr<ui::AlertViewDelegate>(),
                                                    "OK");
            alert->show();
            break;
        }
        ASSERT_TRUE(actAtOnce("shortcut Capture at Launch"));
        camera.release();
        if (moment == Moment::UnderAnAlert) {
            // The run ends under the alert; what was asked during it is not carried out once it is answered.
            ASSERT_TRUE(waitFor("run-ended"));
            ASSERT_TRUE(act({"press OK", ""}));
        }
        ASSERT_TRUE(settledOnTheCamera());
        EXPECT_EQ(shots(), before + 5);
        EXPECT_FALSE(capture().outsideRequests().anythingAsked());
    }
}

// No request from outside is carried out under an alert: Capture at Launch shoots nothing and the Front Camera
// shortcut leaves the camera as it is until the alert is answered, and then each is carried out once.
TEST_P(OutsideRequestMoment, AnAlertCoversTheCameraUntilItIsAnswered)
{
    ASSERT_TRUE(launch({{"SHOOTING_MODE", 2}, {"TIMERKEY", 0}}));
    const bool back = capture().isBackCamera();
    LogCapture switches;
    auto alert =
        std::make_shared<ui::AlertView>("A notice", "Over the camera", std::weak_ptr<ui::AlertViewDelegate>(), "OK");
    alert->show();
    ASSERT_TRUE(actAtOnce("shortcut Capture at Launch"));
    ASSERT_TRUE(actAtOnce("shortcut Front Camera"));
    settle(2);
    EXPECT_EQ(shots(), 0);
    EXPECT_EQ(capture().isBackCamera(), back);
    EXPECT_FALSE(capture().shooting().photos().takingPhoto());

    ASSERT_TRUE(act({"press OK", ""}));
    ASSERT_TRUE(settledOnTheCamera());
    EXPECT_EQ(shots(), 1);
    EXPECT_EQ(capture().isBackCamera(), !back);
    EXPECT_EQ(switches.linesHolding("perform cam switch"), 1u);
}

// The return to the default camera, while a screen covers the camera, lands on the default camera however many trips
// away come before the screen closes: one switch, never a switch a trip. Front Camera shortcuts held together over
// the screen each switch once more.
TEST_P(OutsideRequestMoment, CameraRequestsHeldOverAScreenEndOnTheCameraTheyAskFor)
{
    ASSERT_TRUE(launch({{"SHOOTING_MODE", 2}, {"TIMERKEY", 0}, {"DEFAULT_CAMERA", 1}}));
    ASSERT_FALSE(capture().isBackCamera());
    // A photo for the review to show.
    ASSERT_TRUE(act({"tap captureButton", "run-ended"}));
    struct Case {
        const char* screen;
        int trips;
        int shortcuts;
    };
    for (const Case& c :
         {Case{"More", 2, 0}, Case{"More", 3, 0}, Case{"Review", 2, 0}, Case{"More", 0, 2}, Case{"More", 0, 3}}) {
        SCOPED_TRACE(std::string(c.screen) + ": " + std::to_string(c.trips) + " trips, " + std::to_string(c.shortcuts)
                     + " shortcuts");
        // The back camera left in use, not the default.
        if (!capture().isBackCamera()) {
            ASSERT_TRUE(act({"tap switchCameraButton", "camera"}));
        }
        ASSERT_TRUE(capture().isBackCamera());
        const screenroutes::ScreenRoute& route = screenroutes::route(c.screen);
        ASSERT_TRUE(reach(route));
        LogCapture switches;
        for (int trip = 0; trip < c.trips; ++trip) {
            ASSERT_TRUE(act({"background", ""}));
            ASSERT_TRUE(act({"foreground", ""}));
        }
        for (int shortcut = 0; shortcut < c.shortcuts; ++shortcut) {
            ASSERT_TRUE(act({"shortcut Front Camera", "shown " + route.shown}));
        }
        EXPECT_TRUE(capture().isBackCamera()) << "switched under the screen";
        ASSERT_TRUE(leave(route));
        ASSERT_TRUE(settledOnTheCamera());
        const size_t asked = c.trips > 0 ? 1 : size_t(c.shortcuts);
        EXPECT_EQ(switches.linesHolding("perform cam switch"), asked);
        EXPECT_EQ(capture().isBackCamera(), asked % 2 == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OutsideRequestMoment, testing::Values(sweepdevices::defaultPhone()));
#ifndef __SANITIZE_ADDRESS__
INSTANTIATE_TEST_SUITE_P(SmallestPhone, OutsideRequestMoment, testing::Values(sweepdevices::smallestPhone()));
INSTANTIATE_TEST_SUITE_P(Tablet, OutsideRequestMoment, testing::Values(sweepdevices::tablet()));
#endif

}
