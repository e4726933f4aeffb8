#include "tests/zentrix_app/SweepDevices.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureNavigator.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/LogCapture.h"
#include "tests/zentrix_app/RecordedMovie.h"
#include "tools/zentrix/ScriptWaits.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace outsiderequeststests {

namespace {

// What is asked from outside the camera: Capture at Launch's shortcut, the Front Camera shortcut, the lock screen's
// library button and its settings button.
enum class Request { Run, Switch, Review, Settings };

// What the application is doing when asked.
enum class RunState { Idle, CountingDown, UnderWay };

// Where the application is when asked: the capture screen with its run in a state, a screen of ScreenRoutes over
// it, or the lock-screen capture over it.
struct Place {
    const char* name;
    const char* route = "";   // none: the capture screen
    RunState run = RunState::Idle;
};

constexpr char lockScreen[] = "LockScreen";

const Place places[] = {
    {"Camera"},
    {"CameraCountingDown", "", RunState::CountingDown},
    {"CameraRunGoing", "", RunState::UnderWay},
    {"Settings", "Settings"},
    {"SettingsGuide", "SettingsGuide"},
    {"More", "More"},
    {"MoreGuide", "MoreGuide"},
    {"Review", "Review"},
    {"PhotoBrowser", "PhotoBrowser"},
    {"Library", "Library"},
    {"LibraryFolder", "LibraryFolder"},
    {"LockScreen", lockScreen},
};

// When it is asked, against the trip to the background and the close of the screen over the camera:
enum class Order {
    Over,             // with the place as it is; then the screen closes
    OverThenAway,     // with the place as it is; the application goes away and comes back; then the screen closes
    FromAway,         // from the background, the place left as it is (the request brings the application forward)
    ClosedThenAway,   // with the place as it is; the screen closes; then a trip away and back brings nothing more
    Twice,            // twice back to back
};

const char* nameOf(Order order)
{
    switch (order) {
    case Order::Over: return "asked over it";
    case Order::OverThenAway: return "asked over it, then away and back";
    case Order::FromAway: return "asked from the background";
    case Order::ClosedThenAway: return "asked over it, closed, then away and back";
    case Order::Twice: return "asked twice back to back";
    }
    return "";
}

const char* nameOf(Request request)
{
    switch (request) {
    case Request::Run: return "Run";
    case Request::Switch: return "Switch";
    case Request::Review: return "Review";
    case Request::Settings: return "Settings";
    }
    return "";
}

struct Asking {
    std::string machine;
    Request request;
    Place place;
};

void PrintTo(const Asking& asking, std::ostream* out)
{
    *out << nameOf(asking.request) << " at " << asking.place.name << " on " << asking.machine;
}

ZentrixViewController& captureScreen()
{
    return dynamic_cast<ZentrixViewController&>(*ZentrixAppDelegate::current()->viewController());
}

bool needsLockScreen(const Asking& asking)
{
    return asking.request == Request::Review || asking.request == Request::Settings
        || std::string(asking.place.route) == lockScreen;
}

// Whether a request (its shots imported, for the review) has waited two seconds of the clock on a camera that shows
// and runs, with nothing under way: the moment the camera is back carries it out, so it plainly never will be.
class Stuck {
public:
    bool operator()()
    {
        ZentrixViewController& screen = captureScreen();
        const OutsideRequests& asked = screen.outsideRequests();
        const bool waiting = asked.anythingAsked() && !asked.reviewAwaitsImport() && screen.showsTheCamera()
            && screen.isCaptureSessionRunning() && !screen.cameraSwitch().switchingCam()
            && !screen.cameraSwitch().switchingCamFlag() && screen.shooting().isIdle();
        const double now = dispatch::RunLoop::main().now();
        if (!waiting)
            m_since.reset();
        else if (!m_since)
            m_since = now;
        return m_since && now - *m_since >= 2;
    }

private:
    std::optional<double> m_since;
};

class OutsideRequest : public WholeApplicationTest, public testing::WithParamInterface<Asking> {
protected:
    std::string machine() const override { return GetParam().machine; }

    static ZentrixViewController& capture() { return captureScreen(); }
    static size_t stored() { return PhotoManager::instance().allPhotos().size(); }
    // The state `waitfor camera` waits for.
    static bool cameraUsable()
    {
        static const ScriptWaits waits = launcher::applicationWaits();
        return waits.cameraRunning();
    }
    // The application's own shots, whatever the lock screen's import adds to the store.
    static int64_t shots() { return capture().shooting().run().savedImagesCount(); }
    const Place& place() const { return GetParam().place; }
    bool covered() const { return place().route[0] != 0 && std::string(place().route) != lockScreen; }
    const screenroutes::ScreenRoute* route() const { return covered() ? &screenroutes::route(place().route) : nullptr; }
    bool showsPhotos() const
    {
        const std::string name = place().name;
        return name == "Review" || name == "PhotoBrowser" || name == "Library" || name == "LibraryFolder";
    }

    std::vector<Order> orders() const
    {
        if (place().run != RunState::Idle)
            return {Order::Over, Order::ClosedThenAway};
        if (std::string(place().route) == lockScreen)
            return {Order::Over, Order::FromAway};
        if (!covered()) {
            if (GetParam().request == Request::Switch)
                return {Order::Over, Order::FromAway, Order::ClosedThenAway, Order::Twice};
            return {Order::Over, Order::FromAway, Order::ClosedThenAway};
        }
        return {Order::Over, Order::OverThenAway, Order::FromAway, Order::ClosedThenAway};
    }

    // Launched in single shots of the smallest size without a self-timer (a run of five, half a second apart, for a
    // run under way), the photos a screen of photos needs shot, the settings of the screen's route stored.
    bool launch()
    {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setInteger(2, "SHOOTING_MODE");
        defaults.setInteger(1, "RESOLUTIONCHANGED");
        defaults.setInteger(0, "RESOLUTIONSCALE");
        if (!launchFor(screenroutes::ScreenRoute{}))
            return false;
        if (route())
            for (const screenroutes::ScreenRoute* on : screenroutes::path(*route()))
                for (const std::string& setting : on->setup)
                    if (!act({"set " + setting, ""}))
                        return false;
        if (showsPhotos())
            for (int shot = 0; shot < 2; ++shot)
                if (!act({"tap captureButton", "run-ended"}) || !waitFor("photos " + std::to_string(shot + 1)))
                    return false;
        switch (place().run) {
        case RunState::Idle: return true;
        case RunState::CountingDown: return act({"set TIMERKEY 1", ""});
        case RunState::UnderWay: return act({"set SHOOTING_MODE 3", ""}) && act({"set DELAY_STRING 1/2 seconds", ""});
        }
        return true;
    }

    // The place as the person leaves it for the request: a run begun, a screen opened.
    bool enter()
    {
        switch (place().run) {
        case RunState::Idle: break;
        case RunState::CountingDown:
            if (!act({"tap captureButton", ""}))
                return false;
            return runClockUntil([] { return capture().shooting().run().isCountingDown(); });
        case RunState::UnderWay: {
            const size_t before = stored();
            return act({"tap captureButton", ""}) && waitFor("photos " + std::to_string(before + 1));
        }
        }
        if (std::string(place().route) == lockScreen)
            return act({"lockscreen open", ""}) && act({"lockscreen waitfor camera", ""});
        return !route() || reach(*route());
    }

    bool away() { return act({"background", ""}) && act({"foreground", ""}); }

    // The request, as a person makes it.
    bool ask()
    {
        switch (GetParam().request) {
        case Request::Run: return act({"shortcut Capture at Launch", ""});
        case Request::Switch: return act({"shortcut Front Camera", ""});
        case Request::Review:
        case Request::Settings:
            // The lock screen opens with a run of its own, which its settings ask for; its shots are imported as
            // the button opens the application.
            if (!act({"lockscreen open", ""}) || !act({"lockscreen waitfor run-ended 600", ""})
                || !act({GetParam().request == Request::Review ? "lockscreen library" : "lockscreen settings", ""}))
                return false;
            // The button opens the application, which the phone brings up in place of the lock-screen capture.
            EXPECT_EQ(ui::EventInjector::findView("lockScreenPreview"), nullptr)
                << "the lock-screen capture stays in front of the application";
            return ui::EventInjector::findView("lockScreenPreview") == nullptr;
        }
        return false;
    }

    // The screen presented over the capture screen, as the root of its navigation.
    static ui::ViewController* covering()
    {
        ui::ViewController* presented = capture().presentedViewController();
        auto* navigation = dynamic_cast<ui::NavigationController*>(presented);
        return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front().get()
                                                                    : presented;
    }

    // What the trip back to the foreground starts has come: the camera runs again under a sheet, and stays stopped
    // under a screen that covers it whole.
    void letTheCameraComeBack()
    {
        ASSERT_TRUE(runClockUntil([] {
            ui::ViewController* presented = capture().presentedViewController();
            return capture().isCaptureSessionRunning()
                || (presented && presented->modalPresentationStyle() == ui::ModalPresentationStyle::FullScreen);
        }));
        settle(1);
    }

    // Back on the camera with nothing left to come: nothing over it, nothing asked, no screen on its way up.
    static bool settledOnTheCamera()
    {
        return !capture().presentedViewController() && !capture().outsideRequests().anythingAsked()
            && !capture().navigator().isOpening() && capture().showsTheCamera() && capture().isCaptureSessionRunning();
    }

    size_t reviewPhotos() const
    {
        auto* grid = dynamic_cast<UIFullScreenPickerView*>(ui::EventInjector::findView("review-photos"));
        return grid ? size_t(grid->numberOfIndexedCells()) : 0;
    }

    // The store's groups each show a folder of the Library.
    bool libraryShowsEveryFolder() const
    {
        const size_t groups = PhotoManager::instance().groups().size();
        return groups > 0 && ui::EventInjector::findView("library-folder-" + std::to_string(groups - 1));
    }

    // Touches the control of `command`, which closes the screen over the camera, until that screen has gone
    // (another may have come up in its place).
    bool closeOver(const std::string& command)
    {
        ui::ViewController* presented = capture().presentedViewController();
        const std::weak_ptr<ui::ViewController> closing =
            presented ? presented->weak_from_this() : std::weak_ptr<ui::ViewController>();
        return act({command, ""}) && runClockUntil([closing] {
                   const auto shown = closing.lock();
                   return !shown || capture().presentedViewController() != shown.get();
               });
    }

    // Back on the camera, or (false) a screen opened over it.
    static bool backOnTheCamera()
    {
        Stuck stuck;
        EXPECT_TRUE(runClockUntil([&] { return cameraUsable() || capture().presentedViewController() || stuck(); }));
        return !capture().presentedViewController();
    }

    void walk(Order order);
};

// What the application had shot, and the side the camera was on, before the request.
struct Before {
    int64_t shots;
    size_t photos;
    bool backCamera;
};

void OutsideRequest::walk(Order order)
{
    SCOPED_TRACE(nameOf(order));
    const Request request = GetParam().request;
    // Each walk starts from the camera at its default side, which a return from the background goes back to.
    if (!capture().isBackCamera()) {
        ASSERT_TRUE(act({"tap switchCameraButton", "camera"}));
    }
    const Before before{shots(), stored(), capture().isBackCamera()};
    ASSERT_TRUE(enter());
    const ui::ViewController* over = covering();
    // Each switch of the camera logs this line once.
    constexpr char switchLine[] = "perform cam switch";
    LogCapture switches;

    if (order == Order::FromAway) {
        ASSERT_TRUE(act({"background", ""}));
    }
    if (order == Order::Twice) {
        // The second while the first switch is under way, as a person running the shortcut again at once.
        ASSERT_TRUE(act({"shortcut Front Camera", "shown captureButton"}));
        ASSERT_TRUE(capture().cameraSwitch().switchingCam());
    }
    ASSERT_TRUE(ask());

    // Over a screen nothing happens until it closes (a screen of photos shows the lock screen's shots at once).
    const auto nothingYet = [&] {
        letTheCameraComeBack();
        EXPECT_EQ(covering(), over);
        switch (request) {
        case Request::Run:
            EXPECT_EQ(shots(), before.shots);
            EXPECT_FALSE(capture().sessionRunning());
            break;
        case Request::Switch: EXPECT_EQ(capture().isBackCamera(), before.backCamera); break;
        case Request::Review:
        case Request::Settings: break;
        }
    };
    if (covered()) {
        nothingYet();
        if (order == Order::OverThenAway) {
            ASSERT_TRUE(away());
            nothingYet();
        }
    }

    // A screen of photos shows the lock screen's shots as they come in: once the import's notice has reached the
    // capture screen, it has reached every screen.
    if (request == Request::Review && showsPhotos()) {
        ASSERT_TRUE(runClockUntil(
            [&] { return stored() > before.photos && !capture().outsideRequests().reviewAwaitsImport(); }));
        settle(0.2);
        const std::string name = place().name;
        // The import may still be storing its last shots when the first is in: each screen gets the notice once
        // they all are.
        if (name == "Review") {
            EXPECT_TRUE(runClockUntil([&] { return reviewPhotos() == stored(); }))
                << "the review does not show the imported shots";
        }
        if (name == "PhotoBrowser") {
            ASSERT_TRUE(act(route()->exits.front().front()));
            EXPECT_TRUE(runClockUntil([&] { return reviewPhotos() == stored(); }))
                << "the review does not show the imported shots";
        }
        if (name == "Library") {
            EXPECT_TRUE(runClockUntil([&] { return libraryShowsEveryFolder(); }))
                << "the Library does not show the imported shots' folder";
        }
        if (name == "LibraryFolder") {
            ASSERT_TRUE(act(route()->exits.front().front()));
            EXPECT_TRUE(runClockUntil([&] { return libraryShowsEveryFolder(); }))
                << "the Library does not show the imported shots' folder";
        }
    }

    // The screen over the camera closes (a step already taken stays taken).
    if (route()) {
        for (const screenroutes::ScreenRoute* on : [&] {
                 auto chain = screenroutes::path(*route());
                 return std::vector<const screenroutes::ScreenRoute*>(chain.rbegin(), chain.rend());
             }()) {
            if (on->exits.empty())
                continue;
            const screenroutes::Step& close = on->exits.front().front();
            if (!ui::EventInjector::findView(screenroutes::tappedIdentifier(close.command)))
                continue;   // closed on the way already
            if (close.until != "camera") {
                ASSERT_TRUE(act(close));
                continue;
            }
            ASSERT_TRUE(closeOver(close.command));
            if (request == Request::Run || request == Request::Switch) {
                ASSERT_TRUE(backOnTheCamera());
            }
        }
    }

    // Carried out once the camera shows, and only then.
    switch (request) {
    case Request::Run: {
        Stuck stuck;
        static const ScriptWaits waits = launcher::applicationWaits();
        ASSERT_TRUE(runClockUntil([&] { return (waits.runEnded() && cameraUsable()) || stuck(); }));
        ASSERT_FALSE(stuck()) << "the run asked for waits on a camera that shows and runs";
        const int64_t run = place().run == RunState::UnderWay ? 5 : 1;
        EXPECT_EQ(shots(), before.shots + run);
        break;
    }
    case Request::Switch: {
        Stuck stuck;
        ASSERT_TRUE(runClockUntil([&] { return cameraUsable() || stuck(); }));
        ASSERT_FALSE(stuck()) << "the switch asked for waits on a camera that shows and runs";
        ASSERT_TRUE(waitFor("run-ended"));
        EXPECT_EQ(switches.linesHolding(switchLine), order == Order::Twice ? 2u : 1u);
        EXPECT_EQ(capture().isBackCamera(), order == Order::Twice ? before.backCamera : !before.backCamera);
        break;
    }
    case Request::Review:
    case Request::Settings: {
        const bool shown = request == Request::Review
            ? showsPhotos()
            : place().name == std::string("Settings") || place().name == std::string("SettingsGuide");
        if (!shown) {
            const std::string asked = request == Request::Review ? "review-back" : "settings-done";
            Stuck stuck;
            ASSERT_TRUE(runClockUntil(
                [&] { return ui::EventInjector::findView(asked) != nullptr || settledOnTheCamera() || stuck(); }));
            ASSERT_NE(ui::EventInjector::findView(asked), nullptr) << "the screen asked for does not open";
            ASSERT_TRUE(waitFor("view " + asked));
            if (request == Request::Review) {
                ASSERT_TRUE(runClockUntil([&] { return reviewPhotos() > 0; }));
                EXPECT_EQ(reviewPhotos(), stored()) << "the review does not show the imported shots";
            }
            ASSERT_TRUE(closeOver("tap " + asked));
        }
        ASSERT_TRUE(backOnTheCamera()) << "the screen asked for opened again";
        ASSERT_TRUE(waitFor("run-ended"));
        break;
    }
    }

    // Nothing more comes of it, not even after a trip away and back.
    const int64_t taken = shots();
    settle(2);
    if (order == Order::ClosedThenAway) {
        ASSERT_TRUE(away());
    }
    Stuck stuck;
    ASSERT_TRUE(runClockUntil([&] { return settledOnTheCamera() || capture().presentedViewController() || stuck(); }));
    ASSERT_FALSE(stuck()) << "a request waits on a camera that shows and runs";
    EXPECT_EQ(capture().presentedViewController(), nullptr) << "the screen asked for opened again";
    EXPECT_EQ(shots(), taken) << "a run asked for started again";
}

std::vector<Asking> askings(const std::string& machine)
{
    std::vector<Asking> all;
    const std::optional<ui::DeviceModel> model = ui::DeviceModel::find(machine);
    const bool lockScreenOffered = model && std::atoi(model->systemVersion.c_str()) >= 18;
    for (Request request : {Request::Run, Request::Switch, Request::Review, Request::Settings})
        for (const Place& place : places) {
            const Asking asking{machine, request, place};
            // The lock screen's buttons open it themselves: over it is over the camera.
            if ((request == Request::Review || request == Request::Settings) && std::string(place.route) == lockScreen)
                continue;
            if (needsLockScreen(asking) && !lockScreenOffered)
                continue;
            all.push_back(asking);
        }
    return all;
}

std::string caseName(const testing::TestParamInfo<Asking>& info)
{
    return std::string(nameOf(info.param.request)) + "_At_" + info.param.place.name;
}

}

// Each request from outside the camera, made wherever the person is and in whatever order against a trip to the
// background and the close of the screen over the camera, is carried out exactly once: not under the screen over
// the camera, as soon as the camera shows again, never again later. A run asked for during a run is that run
// (a run of five stays five), two Front Camera shortcuts switch twice, a screen asked for that is showing is not
// opened again and shows the lock screen's shots as they are imported.
TEST_P(OutsideRequest, IsCarriedOutOnceWhereThePersonSeesIt)
{
    ASSERT_TRUE(launch());
    for (Order order : orders()) {
        walk(order);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OutsideRequest, testing::ValuesIn(askings(sweepdevices::defaultPhone())), caseName);
#ifndef __SANITIZE_ADDRESS__
INSTANTIATE_TEST_SUITE_P(SmallestPhone, OutsideRequest, testing::ValuesIn(askings(sweepdevices::smallestPhone())),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Tablet, OutsideRequest, testing::ValuesIn(askings(sweepdevices::tablet())), caseName);
#endif

namespace {

// The requests that can meet a Turbo recording: Capture at Launch, the Front Camera and 48MP Mode shortcuts.
struct DuringARecording {
    std::string machine;
    std::string shortcut;
};

void PrintTo(const DuringARecording& asked, std::ostream* out) { *out << asked.shortcut << " on " << asked.machine; }

class RequestDuringATurboRecording : public WholeApplicationTest, public testing::WithParamInterface<DuringARecording> {
protected:
    std::string machine() const override { return GetParam().machine; }
};

}

// A request from outside during a Turbo recording on the back camera: the recording goes on, on its camera, with the
// request held; once the person stops it, the recording is finished and stored whole, every frame shot before and
// after the request in it and no frame of another camera, and then the request is carried out once (the camera
// switched, the camera set up in 48 MP), or, for Capture at Launch, was the recording's run and starts nothing.
TEST_P(RequestDuringATurboRecording, WaitsForItsEndAndTheRecordingKeepsToItsCamera)
{
    const std::string shortcut = GetParam().shortcut;
    ASSERT_TRUE(launchFor(screenroutes::ScreenRoute{.setup = {"Key_IsTurboModeOn true"}}));
    ASSERT_TRUE(waitFor("camera"));
    static const ScriptWaits waits = launcher::applicationWaits();
    ZentrixViewController& screen = captureScreen();
    constexpr char switchLine[] = "perform cam switch";
    LogCapture log;
    ASSERT_TRUE(act({"tap captureButton", "turbo-frames 20"}));
    const int64_t before = waits.turboFrames();
    ASSERT_TRUE(act({"shortcut " + shortcut, "shown captureButton"}));

    ASSERT_TRUE(waitFor("turbo-frames " + std::to_string(before + 30)));
    EXPECT_TRUE(screen.isBackCamera());
    EXPECT_TRUE(screen.sessionRunning());
    EXPECT_EQ(log.linesHolding(switchLine), 0u);
    if (shortcut == "48MP Mode") {
        EXPECT_TRUE(screen.session().flags().captureSessionNeedsRefresh) << "set up anew during the recording";
    }
    EXPECT_EQ(screen.outsideRequests().anythingAsked(), shortcut != "Capture at Launch");

    ASSERT_TRUE(act({"tap captureButton", ""}));
    // Finished and stored whole: its movie holds every frame counted.
    ASSERT_TRUE(runClockUntil([] { return waits.turboRecorded(); }));
    const int64_t recorded = waits.turboFrames();
    ASSERT_TRUE(waitFor("run-ended"));
    ASSERT_TRUE(waitFor("camera"));
    settle(2);
    EXPECT_FALSE(screen.outsideRequests().anythingAsked());
    EXPECT_FALSE(screen.sessionRunning()) << "a run started after the recording";
    EXPECT_EQ(waits.turboFrames(), recorded);
    EXPECT_EQ(screen.isBackCamera(), shortcut != "Front Camera");
    EXPECT_EQ(log.linesHolding(switchLine), shortcut == "Front Camera" ? 1u : 0u);
    if (shortcut == "48MP Mode") {
        EXPECT_FALSE(screen.session().flags().captureSessionNeedsRefresh) << "not set up in 48 MP after the recording";
        EXPECT_TRUE(screen.session().flags().launchIn48MP);
    }

    // The movie holds the recording's frames, all of the back camera.
    EXPECT_GE(recorded, before + 30);
    const std::string cameras = RecordedMovie::read(TurboRecordingFiles::inHome().current).cameras();
    EXPECT_EQ(int64_t(cameras.size()), recorded);
    EXPECT_EQ(cameras, std::string(cameras.size(), 'B'));
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, RequestDuringATurboRecording, testing::ValuesIn([] {
                             std::vector<DuringARecording> all;
                             // Two phones with a 48 MP camera, one without.
                             for (const char* machine : {"iPhone15,2", "iPhone16,1", "iPhone13,2"})
                                 for (const char* shortcut : {"Front Camera", "48MP Mode", "Capture at Launch"})
                                     all.push_back({machine, shortcut});
                             return all;
                         }()),
                         [](const testing::TestParamInfo<DuringARecording>& info) {
                             std::string name = info.param.shortcut + "_On_" + info.param.machine;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}
