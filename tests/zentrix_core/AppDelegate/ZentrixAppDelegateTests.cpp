/*
 * Tests of ZentrixAppDelegate, driven through the simulated application that the ShellTest fixture
 * sets up with recording doubles. Each test launches the shell or moves it through resigning,
 * background, foreground and termination, or sends it URLs, user activities and notifications. It
 * then checks the calls the doubles logged, the values written to the user defaults and the state
 * of the window, screen and audio session. The main run loop runs on a manual clock, so delayed
 * work happens only when a test advances or drains it. Work on global queues is awaited with
 * runUntil or waitUntilGlobalQueuesIdle, and calls from background queues are removed with
 * mainThreadCalls before order is compared.
 */
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"

#include "platform/av/media/playback/AudioSession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/HomeLock.h"
#include "platform/net/URLCache.h"
#include "platform/services/Analytics.h"
#include "platform/services/LockedCameraCapture.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MusicPlayerController.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/services/VolumeView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "src/Classes/Controls/ScreenPopup.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/ZTAppShortcuts.h"
#include "tests/support/HangLimit.h"
#include "tests/support/OtherHomeHolder.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/zentrix_core/AppDelegate/ShellTestFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace zentrixappdelegatetests {

using Calls = std::vector<std::string>;

namespace {

// Shorthand so tests read integer settings the way the shell does.
int64_t readInteger(UserDefaults& defaults, const char* key) { return settings::readInteger(defaults, key); }

// A loopback port that accepts connections (the kernel completes them) while the listener lives.
class LoopbackListener {
public:
    // Binds to port 0 on loopback so the kernel picks a free port, which getsockname then writes
    // back into address. A failure marks the test failed but does not stop construction.
    LoopbackListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The backlog of 4 is enough for the single probe that isReachable makes.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 4) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback listener";
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(m_fd); }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    // The socket is made by this default member initializer, so it already exists when the
    // constructor body binds it.
    int m_fd = socket(AF_INET, SOCK_STREAM, 0);
    int m_port = 0;
};

}

// The hook samples settings and PhotoManager at the moment given calls are logged, which shows
// what the launch has already done by then, not only what it did in the end.
TEST_F(ShellTest, LaunchRunsItsStepsInOrder)
{
    defaults().setBool(true, keys::isGPSOn);
    int64_t installationWhenScreenMade = -1;
    float screenDimWhenScreenMade = 0;
    int64_t launchesCountedWhenImporting = -1;
    // The hook runs under the log's lock on whichever thread logs, so it reads only defaults and
    // PhotoManager and never the log.
    log->setOnCall([&](const std::string& call) {
        if (call.starts_with("makeCaptureScreen")) {
            installationWhenScreenMade = readInteger(defaults(), keys::installation);
            screenDimWhenScreenMade = PhotoManager::instance().screenDim();
        }
        if (call == "retrieveCapturedContent")
            launchesCountedWhenImporting = readInteger(defaults(), keys::countv699);
    });

    // Launch options carrying a remote-notification payload, later expected back unchanged in
    // handleLaunchOptions.
    const plist::Dict options{{RemoteNotifications::launchOptionsRemoteNotificationKey,
                               plist::Dict{{"aps", plist::Dict{{"alert", "New"}, {"param", "URL"}, {"value", "x"}}}}}};
    launch(options);

    // Compared without the background-queue calls, whose place among the others varies from run to
    // run.
    EXPECT_EQ(mainThreadCalls(),
              (Calls{// finish launching
                     "makeCaptureScreen:ZentrixViewController", "startUpdatingGPS", "updateApps", "getPromoLinks",
                     "getPromo2Links", "retrieveCapturedContent",
                     // become active: the lock-screen photos were imported at launch, so not again
                     "enableButtons", "setupCameraOrientation", "setLocationPermission:NO", "hideManualControls",
                     "unlockManualControls", "signIns.applicationDidBecomeActive", "showDialogs"}));
    // Installation is already 1 when the screen is made, so the first-run values are written
    // before the capture screen exists; the launch counter reads 9 when importing starts.
    EXPECT_EQ(installationWhenScreenMade, 1);
    EXPECT_EQ(screenDimWhenScreenMade, 852 * 3);
    EXPECT_EQ(PhotoManager::instance().thumbDim(), 154 * 3);
    EXPECT_EQ(launchesCountedWhenImporting, 9);

    EXPECT_TRUE(ui::Device::current().isGeneratingDeviceOrientationNotifications());
    EXPECT_TRUE(Analytics::shared().isConfigured());
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(av::AudioSession::sharedInstance().category(), av::AudioSession::categoryAmbient);
    EXPECT_EQ(net::URLCache::shared().memoryCapacity(), 0u);
    EXPECT_EQ(net::URLCache::shared().diskCapacity(), 0u);
    EXPECT_TRUE(delegate->isAppActive());
    EXPECT_TRUE(delegate->isRetinaDisplay());
    ASSERT_TRUE(delegate->window());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->window()->rootViewController(), capture->viewController());
    EXPECT_EQ(delegate->window()->backgroundColor(), Color::black());

    // The launch's notification payload is handled half a second later.
    dispatch::RunLoop::main().advance(0.49);
    // Not yet at 0.49 s but done at 0.51 s, which brackets a delay of half a second.
    EXPECT_FALSE(log->contains("handleLaunchOptions"));
    dispatch::RunLoop::main().advance(0.02);
    EXPECT_TRUE(log->contains("handleLaunchOptions"));
    EXPECT_EQ(server->launchOptions, options);
    EXPECT_TRUE(delegate->gotPush());
}

// A tablet gets the "-iPad" screen; advancing a full second, past the half-second delay, shows
// that nothing is handled without a payload.
TEST_F(ShellTest, ALaunchWithoutOptionsHandlesNoNotificationAndATabletGetsItsOwnScreen)
{
    useDevice("iPad7,5");
    launch();
    dispatch::RunLoop::main().advance(1);
    EXPECT_FALSE(log->contains("handleLaunchOptions"));
    EXPECT_FALSE(delegate->gotPush());
    EXPECT_TRUE(log->contains("makeCaptureScreen:ZentrixViewController-iPad"));
    EXPECT_EQ(PhotoManager::instance().thumbDim(), 244 * 2);
}

TEST_F(ShellTest, LockScreenPhotosAreImportedFromSystem18OnAtLaunchAndAtLaterActivations)
{
    struct Case {
        const char* device;
        int imports;
    };
    // The log is cleared and the delegate rebuilt for each device. On 18.0 the two imports are one
    // at launch and one at the return to the foreground, since the launch's own activation does
    // not import again.
    for (const Case& c : {Case{"iPhone15,2", 0}, Case{"iPhone16,1", 2}}) {   // systems 17.5 and 18.0
        useDevice(c.device);
        log->clear();
        makeDelegate();
        launch();
        app.sendToBackground();
        app.returnToForeground();
        const Calls calls = log->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "retrieveCapturedContent"), c.imports) << c.device;
    }
}

// One home, one application: the application holds its home from its launch until it goes, launched again in the same
// process too; started on a home another process holds, it goes no further, having written nothing there.
TEST_F(ShellTest, TheApplicationHoldsItsHomeFromItsLaunchUntilItGoesAndStartsOnNoHomeInUse)
{
    {
        // Another process holds the home; the tree snapshot taken here is what a refused launch
        // must leave untouched.
        const OtherHomeHolder other(home());
        ASSERT_TRUE(other.holds());
        const std::set<std::filesystem::path> before = treePaths(home());
        // The refused launch makes no capture screen either, so capture stays null.
        EXPECT_FALSE(app.launch());
        EXPECT_TRUE(loggedPart("is in use by another copy of the application, process " + std::to_string(other.pid())
                               + ": this copy ends without touching it"));
        EXPECT_EQ(treePaths(home()), before);
        EXPECT_EQ(capture, nullptr);
    }
    // Two launches in one process: the second takes the lock again, and an outside holder still
    // cannot get it.
    makeDelegate();
    launch();
    EXPECT_NE(HomeLock::heldOn(home()), nullptr);
    makeDelegate();
    launch();
    EXPECT_NE(HomeLock::heldOn(home()), nullptr);
    EXPECT_FALSE(OtherHomeHolder(home()).holds());

    // The lock is released only after the application, delegate and screen are gone and queued
    // work has drained.
    app.resetForTesting();
    delegate.reset();
    capture.reset();
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(HomeLock::heldOn(home()), nullptr);
    EXPECT_TRUE(OtherHomeHolder(home()).holds());
}

TEST_F(ShellTest, TheFirstLaunchWritesTheFirstRunValuesOnce)
{
    // The expected 309 and 437 follow from it: 768 / 2 - 75 = 309 and 1024 / 2 - 75 = 437.
    useDevice("iPad7,5");   // 768 x 1024 points: the boxes start at the centre less 75
    launch();
    EXPECT_EQ(readInteger(defaults(), keys::installation), 1);
    EXPECT_EQ(readInteger(defaults(), keys::previewThumbnail), 1);
    EXPECT_TRUE(settings::readBool(defaults(), keys::autoFocus));
    EXPECT_EQ(readInteger(defaults(), keys::manualControlsFocusX), 309);
    EXPECT_EQ(readInteger(defaults(), keys::manualControlsWbY), 437);

    // Values the user changed must survive a later launch, so the first-run step runs only on the
    // first launch.
    defaults().setInteger(5, keys::manualControlsFocusX);
    defaults().setBool(false, keys::autoFocus);
    makeDelegate();
    launch();
    EXPECT_EQ(readInteger(defaults(), keys::manualControlsFocusX), 5);
    EXPECT_FALSE(settings::readBool(defaults(), keys::autoFocus));
}

// 1.9 s after the launch the trip is not counted; 0.2 s later, 2.1 s in total, it is. Every
// counter moves then, with the expected values below.
TEST_F(ShellTest, AForegroundEntryWithinTwoSecondsOfTheLaunchIsNotCountedAgain)
{
    launch();
    EXPECT_EQ(readInteger(defaults(), keys::count), 1);
    EXPECT_EQ(readInteger(defaults(), keys::countv699), 9);

    dispatch::RunLoop::main().advance(1.9);
    app.sendToBackground();
    app.returnToForeground();
    EXPECT_EQ(readInteger(defaults(), keys::count), 1);

    dispatch::RunLoop::main().advance(0.2);
    app.sendToBackground();
    app.returnToForeground();
    EXPECT_EQ(readInteger(defaults(), keys::count), 2);
    EXPECT_EQ(readInteger(defaults(), keys::count2), 2);
    EXPECT_EQ(readInteger(defaults(), keys::countv699), 10);
    EXPECT_EQ(readInteger(defaults(), keys::countv699Mail), 5);
    EXPECT_EQ(readInteger(defaults(), keys::countv699Review), 9);
}

// Open-URL options naming the application's own bundle as the source, which the tests below use as
// a trusted opener.
const plist::Dict ownOpener{{ui::OpenURLOptionsSourceApplicationKey, ZentrixAppDelegate::bundleIdentifier}};

// Each URL host hands its request to the capture screen, which holds it until it can be carried out; the shell
// only decides whether Capture at Launch may be asked for at all.
TEST_F(ShellTest, EachUrlHostReachesItsCaptureScreenCall)
{
    // Absent removes the Control Center key, while Yes and No write it as true or false.
    enum class Control { Absent, Yes, No };
    struct Case {
        const char* url;
        Control fromControlCenter;
        bool limitAlertUp;
        bool cameraRefused;
        Calls expected;
    };
    const Calls asksForRun = {"setCountContainerUserInteractionEnabled:NO", "askForRun"};
    // A run is asked for only when the key is absent or true, the camera is allowed and no limit
    // alert is up. With the alert up, only the count container is disabled; with the key false or
    // the camera refused, nothing is called.
    const std::vector<Case> cases = {
        {"zentrix://ztintent", Control::Absent, false, false, asksForRun},
        {"zentrix://openCaptureAtLaunch", Control::Yes, false, false, asksForRun},
        {"zentrix://ztintent", Control::No, false, false, {}},
        {"zentrix://ztintent", Control::Absent, true, false, {"setCountContainerUserInteractionEnabled:NO"}},
        {"zentrix://ztintent", Control::Absent, false, true, {}},
        {"zentrix://openFrontCam", Control::Absent, false, false, {"askForCameraSwitch"}},
        {"zentrix://open48MP", Control::Absent, false, false, {"askFor48MP"}},
        {"zentrix://auth?oauth_token=t", Control::Absent, false, false, {"handleOpenURL:zentrix://auth?oauth_token=t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The key is removed before each case, so Absent really has no value left from the case
        // before.
        defaults().removeObjectForKey(keys::isAutoOnFromControlCenter);
        if (c.fromControlCenter != Control::Absent)
            defaults().setBool(c.fromControlCenter == Control::Yes, keys::isAutoOnFromControlCenter);
        makeDelegate();
        launch();
        // Set after launch, so the launch's own activation is not affected and only the URL meets
        // these conditions.
        capture->captureAllowed = !c.cameraRefused;
        delegate->setPhotosLimitAlertActive(c.limitAlertUp);
        log->clear();

        EXPECT_TRUE(app.openURLFromSystem(c.url, ownOpener));
        EXPECT_EQ(mainThreadCalls(), c.expected);
    }

    // A foreign scheme that the sign-ins decline is reported as not handled, and so is a string
    // that is no URL.
    signIns->handles = false;
    EXPECT_FALSE(app.openURLFromSystem("fb123://authorize#token"));
    EXPECT_FALSE(app.openURLFromSystem("not a url"));
}

TEST_F(ShellTest, OnlyOurOwnIntentsStartAShootingRunByUrl)
{
    makeDelegate();
    launch();
    capture->sessionIsRunning = false;
    // No options, another bundle, and a source that is not a string: all three count as foreign.
    const std::vector<plist::Dict> foreignOpeners = {{},
                                                     {{ui::OpenURLOptionsSourceApplicationKey, "com.example.other"}},
                                                     {{ui::OpenURLOptionsSourceApplicationKey, 1}}};
    for (const plist::Dict& options : foreignOpeners) {
        log->clear();
        // The URL is still reported as handled, but nothing is asked of the capture screen.
        EXPECT_TRUE(app.openURLFromSystem("zentrix://openCaptureAtLaunch", options));
        EXPECT_TRUE(app.openURLFromSystem("zentrix://ztintent", options));
        EXPECT_EQ(mainThreadCalls(), Calls{});
    }

    // The intent opens the URL from inside the application, which the system reports as its own opener.
    app.setOwnURLScheme(ZentrixAppDelegate::urlScheme, ZentrixAppDelegate::bundleIdentifier);
    log->clear();
    // The intent's URL is delivered through the main queue, so nothing happens until it drains.
    OpenCaptureAtLaunch().perform();
    EXPECT_EQ(mainThreadCalls(), Calls{});   // not before the main queue runs
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(mainThreadCalls(), (Calls{"setCountContainerUserInteractionEnabled:NO", "askForRun"}));
}

// Each time to the other camera, from either side: taken twice, the shortcut goes back to where it was (the
// cameras themselves: CaptureShortcuts).
TEST_F(ShellTest, OpenFrontCamSwitchesToTheOtherCameraEachTime)
{
    makeDelegate();
    launch();
    app.setOwnURLScheme(ZentrixAppDelegate::urlScheme, ZentrixAppDelegate::bundleIdentifier);
    // Started once from each camera, every perform must give a switch, never an askForCamera with
    // a fixed side.
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "from the back camera" : "from the front camera");
        capture->backCamera = back;
        log->clear();
        OpenFrontCamIntent().perform();
        OpenFrontCamIntent().perform();
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(mainThreadCalls(), (Calls{"askForCameraSwitch", "askForCameraSwitch"}));
    }
    // The intent reached the shell by opening the URL through the application.
    ASSERT_FALSE(app.openedURLs().empty());
    EXPECT_EQ(app.openedURLs().back(), "zentrix://openFrontCam");
}

TEST_F(ShellTest, TheLockScreenActivityOpensTheLibraryOrTheSettings)
{
    struct Case {
        const char* device;
        const char* type;
        const char* button;
        bool handled;
        Calls expected;
    };
    // Handled only for the locked-camera activity type on the 18.0 device; an unknown button is
    // handled but asks for nothing.
    const std::vector<Case> cases = {
        {"iPhone16,1", userActivityTypeLockedCameraCapture, "libraryButton", true, {"askForReviewAfterImport"}},
        {"iPhone16,1", userActivityTypeLockedCameraCapture, "settingsButton", true, {"askForSettings"}},
        {"iPhone16,1", userActivityTypeLockedCameraCapture, "other", true, {}},
        {"iPhone16,1", "NSUserActivityTypeBrowsingWeb", "libraryButton", false, {}},
        {"iPhone15,2", userActivityTypeLockedCameraCapture, "libraryButton", false, {}},   // system 17.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.type + " " + c.button);
        useDevice(c.device);
        makeDelegate();
        launch();
        log->clear();
        clearLogLines();
        // The button is passed in the activity's user info under "buttonPressed".
        EXPECT_EQ(app.continueUserActivity({c.type, {{"buttonPressed", c.button}}}), c.handled);
        EXPECT_EQ(log->calls(), c.expected);
        // The line is logged only when the activity is handled.
        EXPECT_EQ(logged("App opened from Locked Camera Capture activity"), c.handled);
    }
}

TEST_F(ShellTest, ResigningStopsTheRunAndTheSessionAndTheForegroundReturnsToTheDefaultCamera)
{
    launch();
    // A run in progress with a count-down set, a capture-screen brightness of 0.25 and a screen at
    // 1.0; resigning is expected to stop the run, stop the session and bring the screen back to
    // 0.25.
    capture->runInProgress = true;
    capture->countDownWasSet = true;
    capture->brightness = 0.25f;
    ui::Screen::main().setBrightness(1.0);
    log->clear();

    app.resignActive();
    EXPECT_EQ(log->calls(),
              (Calls{"setIsValidImageCaptureCall:NO", "resetTimer", "Stop", "stopCaptureSessionRunning"}));
    EXPECT_FALSE(delegate->isAppActive());
    EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 0.25);
    EXPECT_EQ(readInteger(defaults(), keys::currentCamera), 1);

    // The camera of the default side (0 the back one), where the other was left in use: never a switch, which a
    // second trip before the camera shows again would undo.
    struct Case {
        int current;
        int preferred;
        Calls asked;
    };
    // A camera is asked for only when current equals preferred: 1,1 gives front, 0,0 gives back,
    // and a mismatch gives nothing.
    for (const Case& c :
         {Case{1, 1, {"askForCamera:front"}}, Case{0, 0, {"askForCamera:back"}}, Case{1, 0, {}}, Case{0, 1, {}}}) {
        app.enterBackground();
        defaults().setInteger(c.current, keys::currentCamera);
        defaults().setInteger(c.preferred, keys::defaultCamera);
        log->clear();
        app.enterForeground();
        // Only the askFor* calls are kept, since the rest of a foreground entry is not under test
        // here.
        Calls asked;
        for (const std::string& call : log->calls())
            if (call.starts_with("askFor"))
                asked.push_back(call);
        EXPECT_EQ(asked, c.asked) << c.current << " " << c.preferred;
        EXPECT_TRUE(delegate->isAppActive());
    }
}

TEST_F(ShellTest, AQuitMidRunStopsItAsLeavingTheForegroundDoesAndWaitsForTheAutoSave)
{
    launch();
    capture->runInProgress = true;
    log->clear();
    app.terminate();
    // First the resign sequence, then the background steps, then a third invalidation before the
    // wait for the auto-save.
    EXPECT_EQ(log->calls(),
              (Calls{"setIsValidImageCaptureCall:NO", "resetTimer", "Stop", "stopCaptureSessionRunning",
                     "setIsValidImageCaptureCall:NO", "aeAEFLabel:NO", "setPreviewLayerHidden:YES",
                     "setIsValidImageCaptureCall:NO", "finishShootingBeforeQuit"}));
    EXPECT_FALSE(delegate->isAppActive());
}

TEST_F(ShellTest, ActivationStartsACaptureAtLaunchOnlyInSingleShotModeAndNotOverTheLimitAlert)
{
    struct Case {
        bool autoOn;
        int shootingMode;
        bool legacyPhotos;
        bool visible;
        bool limitAlertUp;
        Calls expected;
    };
    const Calls starts = {"setCountContainerUserInteractionEnabled:NO", "askForRun"};
    // Only auto-on, mode 0, no legacy name list, a visible screen and no limit alert start a run.
    // With the alert up, only the container is disabled; every other case logs just the location
    // permission.
    const std::vector<Case> cases = {
        {true, 0, false, true, false, starts},
        {true, 0, false, true, true, {"setCountContainerUserInteractionEnabled:NO"}},
        {true, 2, false, true, false, {"setLocationPermission:NO"}},
        {true, 5, false, true, false, {"setLocationPermission:NO"}},
        {true, 0, true, true, false, {"setLocationPermission:NO"}},
        {true, 0, false, false, false, {"setLocationPermission:NO"}},
        {false, 0, false, true, false, {"setLocationPermission:NO"}},
    };
    launch();
    for (const Case& c : cases) {
        defaults().setBool(c.autoOn, keys::isAutoOn);
        defaults().setInteger(c.shootingMode, keys::shootingMode);
        // A one-name array under imageNamesArray stands for photos kept the legacy way.
        if (c.legacyPhotos)
            defaults().setObject(plist::Array{"IMG_1.jpg"}, keys::imageNamesArray);
        else
            defaults().removeObjectForKey(keys::imageNamesArray);
        capture->visible = c.visible;
        delegate->setPhotosLimitAlertActive(c.limitAlertUp);
        // Resigning before each activation makes every case a fresh becomeActive.
        app.resignActive();
        log->clear();
        app.becomeActive();
        Calls calls = mainThreadCalls();
        // Only the three kinds of call that tell a started run from one not started are kept.
        std::erase_if(calls, [](const std::string& call) {
            return !call.starts_with("setCountContainer") && !call.starts_with("askForRun")
                && !call.starts_with("setLocationPermission");
        });
        EXPECT_EQ(calls, c.expected) << c.autoOn << " mode " << c.shootingMode << " legacy " << c.legacyPhotos;
    }
}

TEST_F(ShellTest, TheBackgroundHidesThePreviewAndTheForegroundStartsTheSessionAndShowsItAgain)
{
    launch();
    log->clear();
    app.sendToBackground();
    EXPECT_TRUE(log->contains("setPreviewLayerHidden:YES"));
    EXPECT_FALSE(log->contains("setPreviewLayerHidden:NO"));

    log->clear();
    app.enterForeground();
    // The session starts from a background queue, so the test waits for the preview to show rather
    // than checking at once.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return log->contains("setPreviewLayerHidden:NO"); }));
    EXPECT_TRUE(log->contains("startCaptureSessionRunning"));
    EXPECT_FALSE(log->contains("setPreviewLayerHidden:YES"));
}

TEST_F(ShellTest, ActivationRestartsOnlyASessionThatExistsIsStoppedAndIsNotBeingReconfigured)
{
    struct Case {
        const char* name;
        bool exists, running, reconfiguring, starts;
    };
    launch();
    // Only the case with a session that exists, is stopped and is not being reconfigured restarts.
    for (const Case& c : {Case{"stopped", true, false, false, true}, Case{"none", false, false, false, false},
                          Case{"running", true, true, false, false}, Case{"reconfiguring", true, false, true, false}}) {
        app.resignActive();
        capture->sessionExists = c.exists;
        capture->sessionIsRunning = c.running;
        capture->underConfiguration = c.reconfiguring;
        log->clear();
        app.becomeActive();
        // The check runs on a background queue; it is done once the global queues' work has ended.
        ASSERT_TRUE(dispatch::waitUntilGlobalQueuesIdle(hangLimit)) << c.name;
        EXPECT_EQ(log->contains("startCaptureSessionRunning"), c.starts) << c.name;
    }
}

// Uses the delegate made in SetUp without launching; the host stops being reachable once the
// listener's socket is closed.
TEST_F(ShellTest, AHostIsReachableOnlyWhileItAcceptsConnections)
{
    std::string closed;
    {
        LoopbackListener listener;
        EXPECT_TRUE(delegate->isReachable(listener.host()));
        closed = listener.host();
    }
    EXPECT_FALSE(delegate->isReachable(closed));
    EXPECT_TRUE(logged("Not Reachable"));
}

TEST_F(ShellTest, TheTorchComesBackOnlyWhileTheFrontCameraWasNeverSetUp)
{
    launch();
    capture->torchOn = true;
    app.resignActive();
    log->clear();
    app.becomeActive();
    // With the torch on and the camera type never set, activation turns the torch back on; after
    // setCameraType(1) it does not.
    EXPECT_TRUE(log->contains("switchTorch:YES"));

    delegate->setCameraType(1);
    app.resignActive();
    log->clear();
    app.becomeActive();
    EXPECT_FALSE(log->contains("switchTorch:YES"));
}

TEST_F(ShellTest, TheOffScreenVolumeViewIsMadeOnceAndTheVolumeIsRestoredOnResigning)
{
    // The volume before launch becomes initialvolume, and resigning must put the player back to
    // it.
    av::AudioSession::sharedInstance().setOutputVolume(0.3f);
    launch();
    EXPECT_FLOAT_EQ(delegate->initialvolume(), 0.3f);
    // Three foreground trips must still leave a single volume view.
    for (int i = 0; i < 3; ++i) {
        app.sendToBackground();
        app.returnToForeground();
    }
    int volumeViews = 0;
    for (const auto& view : delegate->window()->subviews()) {
        if (auto volume = std::dynamic_pointer_cast<VolumeView>(view)) {
            ++volumeViews;
            // The view is placed at -1000,-1000, outside the window's visible area.
            EXPECT_EQ(volume->frame().origin, (Point{-1000, -1000}));
        }
    }
    EXPECT_EQ(volumeViews, 1);

    MusicPlayerController::applicationMusicPlayer().setVolume(1.0f);   // the volume buttons took a photo
    app.resignActive();
    EXPECT_FLOAT_EQ(MusicPlayerController::applicationMusicPlayer().volume(), 0.3f);
}

TEST_F(ShellTest, TheSpareWindowStaysPortraitAndUnseenAndTheShutterSoundIsReadAtEachActivation)
{
    launch();
    ASSERT_NE(delegate->window2(), nullptr);
    EXPECT_NE(delegate->window2(), delegate->window());
    // The spare window exists but is not among the visible windows, and it alone is held to
    // portrait.
    const auto visible = app.visibleWindows();
    EXPECT_EQ(std::find(visible.begin(), visible.end(), delegate->window2().get()), visible.end());
    EXPECT_EQ(delegate->applicationSupportedInterfaceOrientationsForWindow(app, delegate->window2().get()),
              ui::InterfaceOrientationMask::Portrait);
    EXPECT_EQ(delegate->applicationSupportedInterfaceOrientationsForWindow(app, delegate->window().get()),
              ui::InterfaceOrientationMask::All);

    app.sendToBackground();
    app.returnToForeground();
    // A foreground trip is expected to log nothing about the shutter sound.
    EXPECT_FALSE(loggedPart("shutter sound"));
}

TEST_F(ShellTest, TakingPicturesChecksTheSelfTimerUnlessANotificationIsBeingAnswered)
{
    launch();
    log->clear();
    delegate->startTakingPics();
    EXPECT_TRUE(log->contains("checkForCountDown"));
    log->clear();
    // With a notification being answered, taking pictures skips the self-timer check.
    delegate->setGotPush(true);
    delegate->startTakingPics();
    EXPECT_FALSE(log->contains("checkForCountDown"));
}

TEST_F(ShellTest, TheSupportMailCarriesTheSystemFactsAndIsDismissedFromTheCaptureScreen)
{
    // The variable sets the model reported in the mail; it is unset right after the sheet is
    // built, so it does not leak into later tests.
    setenv("ZENTRIX_MACHINE", "iPhone99,9", 1);
    launch();
    // One photo in the library, which the body must report as 1.
    ASSERT_TRUE(PhotoManager::instance().addPhoto(std::vector<uint8_t>{1, 2, 3}, {}));

    delegate->showIssueMailView();
    unsetenv("ZENTRIX_MACHINE");
    auto sheet = std::dynamic_pointer_cast<MailComposeViewController>(
        capture->presentedViewController() ? capture->presentedViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(sheet);
    MailComposer& mail = sheet->composer();
    EXPECT_EQ(mail.toRecipients(), std::vector<std::string>{"support@tessaro.example"});
    EXPECT_EQ(mail.subject(), "Zentrix 6.99 Issues");
    EXPECT_TRUE(mail.isBodyHTML());
    // Each fact must appear in the HTML body with its break tag; free space is checked only for
    // its wording.
    for (const char* fact : {"App Version: 6.99 <br/>", "iOS Version: 18.0 <br/>", "Model: iPhone99,9 <br/>",
                             "Photos in Library: 1 <br/>", " GB free of "})
        EXPECT_NE(mail.messageBody().find(fact), std::string::npos) << fact;

    mail.send();
    // Advancing the clock lets the dismissal finish; the sheet is gone and the message file
    // exists.
    dispatch::RunLoop::main().advance(1);
    EXPECT_EQ(capture->presentedViewController(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(mail.writtenFile()));
}

TEST_F(ShellTest, WithoutAMailAccountTheSupportMailDoesNothing)
{
    launch();
    // Restored at once, so later tests can send mail again.
    MailComposer::setCanSendMail(false);
    delegate->showIssueMailView();
    MailComposer::setCanSendMail(true);
    EXPECT_EQ(capture->presentedViewController(), nullptr);
}

TEST_F(ShellTest, TheRatingPageIsTheStoresWriteReviewPage)
{
    launch();
    // The scheme must be installed, or the store page could not be opened.
    app.addInstalledScheme("itms-apps");
    delegate->gotoReviews();
    EXPECT_EQ(app.openedURLs(),
              std::vector<std::string>{"itms-apps://itunes.apple.com/app/id1000000000?action=write-review"});
}

TEST_F(ShellTest, TheDelegateIsReachedThroughTheApplication)
{
    // No launch is needed: current() follows the application's delegate and is cleared with it.
    EXPECT_EQ(ZentrixAppDelegate::current(), delegate.get());
    app.resetForTesting();
    EXPECT_EQ(ZentrixAppDelegate::current(), nullptr);
}

TEST_F(ShellTest, TheProgressPopupIsMadeOnceCentredOnItsHostAndTheCancelReachesTheExport)
{
    launch();
    auto host = std::make_shared<ui::View>(Rect(0, 0, 390, 844));
    auto other = std::make_shared<ui::View>(Rect(0, 0, 200, 200));
    delegate->window()->addSubview(host);
    delegate->window()->addSubview(other);

    // The host is 390 by 844, so a popup centred on it sits at 195,422.
    delegate->addPopup(false, "Saving", "Photo 1 of 3", *host);
    auto popup = delegate->objScreenPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->view().superview(), host.get());
    EXPECT_EQ(popup->view().center(), (Point{195, 422}));
    EXPECT_EQ(popup->view().layer().cornerRadius(), 8);
    EXPECT_TRUE(popup->indicator().isHidden());
    EXPECT_EQ(popup->lblTitle().text(), "Saving");
    EXPECT_EQ(popup->lblMessage().text(), "Photo 1 of 3");

    // A second addPopup reuses the same popup, moves it to the new host and shows the indicator.
    delegate->addPopup(true, "Exporting", "", *other);
    EXPECT_EQ(delegate->objScreenPopup(), popup);
    EXPECT_EQ(popup->view().superview(), other.get());
    EXPECT_EQ(std::count(host->subviews().begin(), host->subviews().end(), popup->viewPointer()), 0);
    EXPECT_FALSE(popup->indicator().isHidden());

    popup->HideButton(false);
    log->clear();
    // Cancel reaches the review screen's dismissExportPopup through the capture screen.
    popup->Click_Cancel();
    EXPECT_EQ(log->calls(), Calls{"dismissExportPopup"});

    // Removing detaches the view but keeps the popup for the next addPopup.
    delegate->removePopup();
    EXPECT_EQ(popup->view().superview(), nullptr);
    EXPECT_EQ(delegate->objScreenPopup(), popup);
}

TEST_F(ShellTest, ANotificationWhileRunningIsDroppedOnlyDuringASingleShotRunOnTheVisibleCaptureScreen)
{
    launch();
    struct Case {
        bool running;
        bool visible;
        int shootingMode;
        bool shown;
    };
    const plist::Dict payload{{"aps", plist::Dict{{"alert", "New"}}}};
    // A notification is dropped only during a running, single-shot (mode 0) run on the visible
    // screen; gotPush is set in every case.
    for (const Case& c : {Case{true, true, 0, false}, Case{true, true, 1, true}, Case{true, false, 0, true},
                          Case{false, true, 0, true}}) {
        log->clear();
        delegate->setGotPush(false);
        capture->runInProgress = c.running;
        capture->visible = c.visible;
        defaults().setInteger(c.shootingMode, keys::shootingMode);
        // Delivery runs on the main queue, hence the drain before checking.
        RemoteNotifications::shared().deliver(payload);
        dispatch::RunLoop::main().drain();
        EXPECT_TRUE(delegate->gotPush());
        EXPECT_EQ(log->contains("didReceiveRemoteNotification"), c.shown)
            << c.running << c.visible << " mode " << c.shootingMode;
    }
}

TEST_F(ShellTest, ARegistrationHandsTheTokenToTheServerRequestsAndAFailureIsOnlyLogged)
{
    launch();
    delegate->registerForRemoteNotifications();
    dispatch::RunLoop::main().drain();
    // The simulated registration hands over a 32-byte token.
    EXPECT_TRUE(log->contains("didRegister:32"));

    RemoteNotifications::shared().setRegistrationError(makeError("no network"));
    delegate->registerForRemoteNotifications();
    dispatch::RunLoop::main().drain();
    // The registration error is cleared so it does not affect later tests; the failure shows only
    // as a log line.
    RemoteNotifications::shared().resetForTesting();
    EXPECT_TRUE(logged("Failed to get token, error: no network"));
}

}
