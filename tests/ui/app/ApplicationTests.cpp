/*
 * Checks the shared Application against a delegate that records each call: how launch, background,
 * foreground and URL opening follow one another, and which notifications are posted. It also
 * checks device models, orientation notifications, interface turning and animations on the manual
 * clock. UiTest resets the application, the device model and the clock before each test, since
 * Application and Device are shared by every test in the binary.
 */
#include "tests/support/UiTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ViewAnimation.h"

#include <string>
#include <vector>

namespace applicationtests {

using namespace ui;

namespace {

// Each callback writes one word. A URL the system opens is written as itself and always accepted.
// finishesLaunching is what launch answers.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> calls;
    bool finishesLaunching = true;
    bool applicationDidFinishLaunchingWithOptions(Application&, const plist::Dict&) override
    {
        calls.push_back("launch");
        return finishesLaunching;
    }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    bool applicationOpenURL(Application&, const std::string& url, const plist::Dict&) override
    {
        calls.push_back(url);
        return true;
    }
};

using ApplicationLife = UiTest;

}

// A launch the delegate refuses (another copy holds the home) goes no further: the application never becomes active.
TEST_F(ApplicationLife, ALaunchTheDelegateRefusesGoesNoFurther)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->finishesLaunching = false;
    auto& app = Application::shared();
    app.setDelegate(delegate);
    // The launch fails, and the delegate hears only "launch": no "active" follows.
    EXPECT_FALSE(app.launch());
    EXPECT_NE(app.applicationState(), ApplicationState::Active);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"launch"});
}

TEST_F(ApplicationLife, TheLifeCycleRunsInOrderWithItsNotifications)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto& app = Application::shared();
    app.setDelegate(delegate);
    std::vector<std::string> posted;
    // With an empty name and the application as sender, the observer is expected to collect every
    // notification the application posts, in order.
    auto token = NotificationCenter::defaultCenter().addObserver(
        "", &app, [&](const Notification& n) { posted.push_back(n.name); });
    EXPECT_TRUE(app.launch());
    app.sendToBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.sendToBackground();   // already there: nothing more
    app.returnToForeground();
    // While active, opening a URL writes only the URL, with no resign or active around it.
    EXPECT_TRUE(app.openURLFromSystem("zentrix://openFrontCam"));
    // From the background a URL brings the application forward around it, as the phone does.
    app.sendToBackground();
    // From the background the calls go resign, background, then foreground, the URL and active. No
    // notification is posted for the URL itself.
    EXPECT_TRUE(app.openURLFromSystem("zentrix://openCaptureAtLaunch"));
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                        "zentrix://openFrontCam", "resign", "background", "foreground",
                                        "zentrix://openCaptureAtLaunch", "active"}));
    EXPECT_EQ(
        posted,
        (std::vector<std::string>{ApplicationDidFinishLaunchingNotification, ApplicationDidBecomeActiveNotification,
                                  ApplicationWillResignActiveNotification, ApplicationDidEnterBackgroundNotification,
                                  ApplicationWillEnterForegroundNotification, ApplicationDidBecomeActiveNotification,
                                  ApplicationWillResignActiveNotification, ApplicationDidEnterBackgroundNotification,
                                  ApplicationWillEnterForegroundNotification, ApplicationDidBecomeActiveNotification}));
}

TEST_F(ApplicationLife, OnlyInstalledSchemesAndTheWebOpen)
{
    auto& app = Application::shared();
    // Only "clipora" is installed. The uninstalled scheme and the text with no scheme are refused,
    // and https opens without being installed.
    app.addInstalledScheme("clipora");
    std::vector<bool> answers;
    for (const char* url : {"clipora://open", "moviaryvimeo://", "https://example.org", "no scheme"})
        app.openURL(url, [&](bool ok) { answers.push_back(ok); });
    // The answers come through the run loop, so it is drained before they are read. openedURLs
    // keeps only the URLs that opened.
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"clipora://open", "https://example.org"}));
}

TEST_F(ApplicationLife, DeviceModelsConfigureScreenAndDevice)
{
    auto pad = DeviceModel::find("iPad13,4");
    ASSERT_TRUE(pad);
    DeviceModel::apply(*pad);
    EXPECT_TRUE(Device::current().isPad());
    EXPECT_EQ(Screen::main().bounds().size, (Size{834, 1194}));
    EXPECT_EQ(Device::current().machineIdentifier(), "iPad13,4");
    EXPECT_FALSE(DeviceModel::find("iPhone99,9"));
    // Back to the default phone, whose scale is 3.
    DeviceModel::apply(DeviceModel::defaultModel());
    EXPECT_EQ(Screen::main().scale(), 3);
}

TEST_F(ApplicationLife, OrientationNotificationsFlowWhileAnyoneAsksForThem)
{
    auto& device = Device::current();
    device.setOrientation(DeviceOrientation::Portrait);   // as held at the start, whatever a test before left
    int changes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(DeviceOrientationDidChangeNotification, &device,
                                                                 [&](const Notification&) { ++changes; });
    // Two askers: after one end the turn to FaceUp is still told, and after the second the turn to
    // Portrait is not. That gives 2 changes.
    device.beginGeneratingDeviceOrientationNotifications();
    device.beginGeneratingDeviceOrientationNotifications();
    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    device.endGeneratingDeviceOrientationNotifications();
    EventInjector::rotateDevice(DeviceOrientation::FaceUp);   // one asker is left
    device.endGeneratingDeviceOrientationNotifications();
    EventInjector::rotateDevice(DeviceOrientation::Portrait);
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(changes, 2);
}

TEST_F(ApplicationLife, TheInterfaceTurnsOnlyWhereTheScreenAllowsIt)
{
    struct PortraitOnly : ViewController {
        uint32_t supportedInterfaceOrientations() const override { return InterfaceOrientationMask::Portrait; }
    };
    struct Turning : ViewController {
        std::vector<InterfaceOrientation> told;
        void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double) override { told.push_back(o); }
    };
    auto& app = Application::shared();
    // This root allows only portrait, so a turn to landscape leaves the status bar upright.
    window->setRootViewController(std::make_shared<PortraitOnly>());
    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    auto turning = std::make_shared<Turning>();
    window->setRootViewController(turning);
    // Back to portrait first, so that the next landscape turn is a change this root hears. It is
    // told once, with LandscapeRight.
    EventInjector::rotateDevice(DeviceOrientation::Portrait);
    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeRight);   // the device's left is its right
    EXPECT_EQ(turning->told, (std::vector<InterfaceOrientation>{InterfaceOrientation::LandscapeRight}));
}

TEST_F(ApplicationLife, AnimationsApplyTheirEndAtOnceAndFinishOnTheClock)
{
    auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::vector<double> finished;
    // Duration 0.2 and delay 0.1: alpha takes its end value at once, and the completion runs at
    // 0.1 + 0.2 = 0.3. 0.29 is before that, and 0.29 + 0.02 = 0.31 is past it.
    animate(
        0.2, [&] { view->setAlpha(0); }, [&](bool) { finished.push_back(dispatch::RunLoop::main().now()); }, 0.1);
    EXPECT_EQ(view->alpha(), 0);
    advance(0.29);
    EXPECT_TRUE(finished.empty());
    advance(0.02);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_NEAR(finished[0], 0.3, 1e-9);

    bool stopped = false, finishedFlag = false;
    // Opacity from 1 to 0 over 0.5 seconds. A quarter of a second in, halfway, it reads 0.5.
    auto blink = BasicAnimation::make("opacity", 1, 0, 0.5);
    blink.autoreverses = true;
    blink.repeatCount = BasicAnimation::forever;
    blink.didStop = [&](bool finished) { stopped = true, finishedFlag = finished; };
    view->layer().addAnimation(blink, "blink");
    advance(0.25);
    EXPECT_NEAR(view->layer().presentationValue("opacity", 1), 0.5, 1e-9);
    advance(100);
    EXPECT_FALSE(stopped);   // for ever, until taken off
    // Taking the animation off stops it, and didStop reports it did not finish.
    view->layer().removeAnimation("blink");
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finishedFlag);

    auto grow = BasicAnimation::make("transform.scale", 0, 1, 0.2);
    grow.didStop = [&](bool finished) { finishedFlag = finished; };
    // A finite animation finishes after its 0.2 seconds, reports finished and is taken off its
    // layer.
    view->layer().addAnimation(grow, "imageAppear");
    advance(0.2);
    EXPECT_TRUE(finishedFlag);
    EXPECT_EQ(view->layer().animationForKey("imageAppear"), nullptr);
}

}
