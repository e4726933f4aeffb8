#include "tests/zentrix_core/Capture/CaptureScreenDoubles.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"
#include "tests/zentrix_core/Capture/LaunchedCaptureScreen.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/av/media/playback/AudioSession.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/TextLayout.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/StoreReviewController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/events/ImpactFeedbackGenerator.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/AppDelegate/ReviewPrompt.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureAlerts.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureHelpHook.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CapturePreview.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/Capture/Shooting/CaptureLocation.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/Shooting/StillPhotoSettings.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/Capture/Turbo/TurboHandOffHost.h"
#include "src/Classes/Capture/Turbo/TurboRecorderReports.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Capture/ZentrixViewNib.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Library/LibraryViewController.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/MoreView/MoreView.h"
#include "src/Classes/PointBoxes/CapturePointBoxes.h"
#include "src/ManualControlsView.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ViewOnScreen.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <typeinfo>

namespace zentrixviewcontrollertests {

namespace {

class ZentrixViewControllerTest : public LaunchedCaptureScreenTest {
protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingAppContext> appContext = std::make_shared<RecordingAppContext>();
    std::shared_ptr<FakeTurbo> turbo;
    std::shared_ptr<RecordingReviewScreen> review;
    std::shared_ptr<RecordingLibraryScreen> library;
    std::shared_ptr<RecordingSettingsScreen> settingsScreen;
    // What the Library and More screens were handed to reach back.
    CaptureScreenLinks libraryLinks, moreLinks;
    bool withoutSettingsScreen = false;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        StoreReviewController::resetForTesting();
        // The smallest photos keep the simulated camera's frames cheap.
        defaults().setInteger(1, keys::resolutionChanged);
        defaults().setInteger(0, keys::resolutionScale);
    }

    // The controls under the screen's view that a finger could touch but no accessibility identifier names.
    std::vector<std::string> unnamedControls() const
    {
        std::vector<std::string> unnamed;
        std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
            const bool touchable = dynamic_cast<const ui::Control*>(&view) || !view.gestureRecognizers().empty();
            if (touchable && view.isUserInteractionEnabled() && view.accessibilityIdentifier().empty())
                unnamed.push_back(std::string(typeid(view).name()) + " under \""
                                  + (view.superview() ? view.superview()->accessibilityIdentifier() : "") + "\"");
            for (const auto& subview : view.subviews())
                walk(*subview);
        };
        walk(screen->view());
        return unnamed;
    }

    void TearDown() override
    {
        endApplication();
        ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
        // A turn of the interface finishes after its animation on the run loop's clock, holding the screens that
        // turned until then: let it finish, or this screen would live on into the next case and answer its
        // application's notifications.
        dispatch::RunLoop::main().advance(1);
        CaptureScreenTest::TearDown();
    }

    CaptureNeighbours neighbours()
    {
        CaptureNeighbours n;
        n.makeReviewScreen = [this](const std::string& nib) {
            log->add("makeReviewScreen:" + nib);
            review = std::make_shared<RecordingReviewScreen>(log);
            return review;
        };
        n.makeLibraryScreen = [this](const std::string& nib, const CaptureScreenLinks& links) {
            log->add("makeLibraryScreen:" + nib);
            libraryLinks = links;
            library = std::make_shared<RecordingLibraryScreen>(log);
            return library;
        };
        if (!withoutSettingsScreen)
            n.makeSettingsScreen = [this](const std::string& nib) {
                log->add("makeSettingsScreen:" + nib);
                settingsScreen = std::make_shared<RecordingSettingsScreen>(log);
                return settingsScreen;
            };
        if (!withoutSettingsScreen)
            n.makeMoreScreen = [this](const std::string& nib, const CaptureScreenLinks& links) {
                log->add("makeMoreScreen:" + nib);
                moreLinks = links;
                return std::make_shared<ui::ViewController>(nib);
            };
        n.turbo = turbo;
        n.appContext = appContext;
        return n;
    }

    // Launches the application with the real capture screen.
    void startApplication()
    {
        ASSERT_TRUE(LaunchedCaptureScreenTest::startApplication([this] { return neighbours(); }));
    }

    // Launches and waits for the camera to run.
    void launch()
    {
        startApplication();
        // The running flag is up just before the session posts its start notification on the same thread.
        ASSERT_TRUE(waitFor([&] {
            return screen && screen->isCaptureSessionRunning()
                && screen->session().flags().sessionStartNotificationReceived;
        }));
        dispatch::RunLoop::main().drain();
    }

    // Launches, then stops the camera: tests that let seconds pass need no frames of the simulated scene.
    void launchWithoutFrames()
    {
        launch();
        screen->stopCaptureSessionRunning();
    }

    // Takes away what the screen presents; the camera it starts again is stopped once it runs.
    void dismissPresentedWithoutFrames()
    {
        screen->dismissViewController(false);
        ASSERT_TRUE(waitFor([&] { return screen->isCaptureSessionRunning(); }));
        screen->stopCaptureSessionRunning();
    }

    // Covers the capture screen with another screen and takes it away again: one disappearance, one appearance.
    void coverAndUncover()
    {
        auto other = std::make_shared<ui::ViewController>();
        other->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        screen->presentViewController(other, false);
        other->dismissViewController(false);
        dispatch::RunLoop::main().drain();
    }

    ui::View* presentedTop()
    {
        auto* navigation = dynamic_cast<ui::NavigationController*>(screen->presentedViewController());
        return navigation && navigation->topViewController() ? &navigation->topViewController()->view() : nullptr;
    }

    CaptureControls& controls() { return screen->controls(); }
    std::weak_ptr<ui::AlertViewDelegate> alertHandler() { return screen->alerts().shared_from_this(); }
    double captureButtonAngle() const
    {
        Point turned = screen->controls().captureButton()->transform().apply(Point{1, 0});
        return std::atan2(turned.y, turned.x);
    }
};

}

TEST_F(ZentrixViewControllerTest, LaunchShowsTheControlsOverTheRunningCamera)
{
    launch();
    EXPECT_EQ(screen->nibName(), "ZentrixViewController");
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->session().flags().isBackCamera);
    EXPECT_TRUE(screen->session().flags().backCameraAvailable);
    EXPECT_TRUE(screen->session().flags().sessionStartNotificationReceived);

    ui::View& root = screen->view();
    auto& subviews = root.subviews();
    auto index = [&](const ui::View* view) {
        return std::find_if(subviews.begin(), subviews.end(), [&](auto& v) { return v.get() == view; })
            - subviews.begin();
    };
    EXPECT_EQ(index(screen->preview().previewImage().get()) + 1, index(screen->nib().vholder.get()));
    EXPECT_FALSE(screen->preview().previewLayer()->isHidden());

    for (const char* identifier : {"torchButton", "switchCameraButton", "manualControlButton", "teleWideButton",
                                   "settingsButton", "libraryButton", "captureButton"})
        EXPECT_TRUE(ui::EventInjector::findView(identifier)) << identifier;
    EXPECT_FALSE(ui::EventInjector::findView("badgeLabel"));   // nothing stored yet
    EXPECT_FALSE(controls().libraryButton()->isEnabled());
    EXPECT_TRUE(screen->nib().lblStatus->isHidden());
    EXPECT_EQ(screen->session().flags().currentCaptureMode, CaptureSessionFlags::modeStandard);
    EXPECT_TRUE(log->calls().empty());   // no other screen made
}

TEST_F(ZentrixViewControllerTest, EveryControlAPersonCanTouchHasAnAccessibilityIdentifier)
{
    launchWithoutFrames();
    advance(3);   // the manual-controls panel is made a moment after the screen
    EXPECT_EQ(unnamedControls(), std::vector<std::string>{});
}

TEST_F(ZentrixViewControllerTest, TheDimmedScreenOfAStealthRunIsNamedAndATapOnItStopsTheRun)
{
    launchWithoutFrames();
    defaults().setBool(true, keys::stealthModeIsOn);
    defaults().setInteger(0, keys::shootingMode);
    defaults().setInteger(4, keys::timer);   // the run waits in its count-down under the dimmed screen
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    EXPECT_EQ(unnamedControls(), std::vector<std::string>{});
    ui::View* overlay = ui::EventInjector::findView("stealthOverlay");
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(ui::EventInjector::reaches(*controls().captureButton()));
    const auto tapped = ui::EventInjector::tap(*overlay);
    ASSERT_TRUE(tapped.ok()) << tapped.error().message;
    EXPECT_FALSE(screen->sessionRunning());
    EXPECT_FALSE(ui::EventInjector::findView("stealthOverlay"));
}

TEST_F(ZentrixViewControllerTest, TheCancelButtonEndsACountDownWithItsRunAndIsHiddenOnceShootingBegins)
{
    launchWithoutFrames();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(1, keys::timer);
    const std::shared_ptr<ui::Button>& cancel = screen->nib().cancelButton;
    EXPECT_TRUE(cancel->isHidden());
    screen->Stop();
    ASSERT_TRUE(screen->shooting().run().isCountingDown());
    cancel->setHidden(false);   // nothing of this screen shows it
    ASSERT_TRUE(ui::EventInjector::tap(*cancel).ok());
    EXPECT_FALSE(screen->shooting().run().isCountingDown());
    EXPECT_EQ(screen->shooting().run().countDown(), 0);
    EXPECT_FALSE(screen->sessionRunning());

    screen->startCapturingPhotos();
    EXPECT_TRUE(cancel->isHidden());
    screen->Stop();
}

// The Capture at Launch shortcut starts its count-down without the shutter, so More stays in reach: the sheet
// pauses it, shooting nothing beneath, and its close starts the camera and the count-down again.
TEST_F(ZentrixViewControllerTest, MoreOverAShortcutsCountDownPausesItAndItsCloseStartsItAgain)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(2, keys::timer);
    screen->checkForCountDown();
    ASSERT_TRUE(screen->shooting().run().isCountingDown());
    ASSERT_TRUE(ui::EventInjector::tap(*screen->nib().moreButton).ok());
    advance(1);
    ASSERT_TRUE(presentedTop());
    EXPECT_FALSE(screen->shooting().run().isCountingDown());
    advance(10);
    EXPECT_EQ(screen->shooting().run().savedImagesCount(), 0);

    screen->dismissViewController(true);
    advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(screen->shooting().run().isCountingDown());
    EXPECT_EQ(screen->shooting().run().countDown(), 5);
    ASSERT_TRUE(waitFor([&] { return screen->isCaptureSessionRunning(); }));
    screen->Stop();
}

// More closed to make way for another screen (the sheet goes, and its dismissal's end brings another over the
// capture screen) leaves the shortcut's count-down paused under it: it starts again only when the capture screen is
// back.
TEST_F(ZentrixViewControllerTest, MoreClosedForAnotherScreenKeepsTheShortcutsCountDownPausedUnderIt)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(2, keys::timer);
    screen->checkForCountDown();
    ASSERT_TRUE(ui::EventInjector::tap(*screen->nib().moreButton).ok());
    advance(1);
    ASSERT_TRUE(presentedTop());

    auto other = std::make_shared<ui::ViewController>();
    other->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    screen->dismissViewController(true, [&] { screen->presentViewController(other, true); });
    // Settled: the sheet has gone, the other screen is up, and what the sheet's end put on the main queue has run.
    advance(1);
    ASSERT_EQ(screen->presentedViewController(), other.get());
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(screen->shooting().run().isCountingDown());
    EXPECT_FALSE(screen->isCaptureSessionRunning());
    advance(10);
    EXPECT_EQ(screen->shooting().run().savedImagesCount(), 0);

    other->dismissViewController(false);
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(screen->shooting().run().isCountingDown());
    EXPECT_EQ(screen->shooting().run().countDown(), 5);
    ASSERT_TRUE(waitFor([&] { return screen->isCaptureSessionRunning(); }));
    screen->Stop();
}

TEST_F(ZentrixViewControllerTest, EachTapOfTheTorchButtonSetsTheFlashBothTheCameraAndThePhotosUse)
{
    launch();
    struct Step {
        const char* symbol;
        av::FlashMode flash;
    };
    const Step steps[] = {{"bolt.badge.automatic", av::FlashMode::Auto},
                          {"bolt.fill", av::FlashMode::On},
                          {"bolt.badge.checkmark", av::FlashMode::Off},   // the torch alone lights
                          {"bolt.slash.fill", av::FlashMode::Off}};
    auto camera = screen->session().currentCaptureDevice();
    ASSERT_TRUE(camera);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.symbol);
        ASSERT_TRUE(tapView("torchButton"));
        EXPECT_EQ(camera->flashMode(), step.flash);
        const av::PhotoSettings settings = stillPhotoSettings(*screen->session().stillPhotoOutput(),
                                                              screen->shooting().stillPhotoRequest(), home() / "tmp");
        EXPECT_EQ(settings.flashMode(), step.flash);
    }
}

TEST_F(ZentrixViewControllerTest, TheCameraShowsFramesOnlyOnceTheFirstFrameIsOnTheScreen)
{
    launch();
    // The camera runs before its first frame reaches the preview: the screen is then black.
    ASSERT_TRUE(runClockUntil([&] { return screen->isShowingCameraFrames(); }));
    const Image shown = ui::Renderer::renderScreen(1);
    const Bitmap& pixels = **shown.bitmap();
    int lit = 0;
    for (int y = pixels.height / 4; y < pixels.height * 3 / 4; y += 8)
        for (int x = 0; x < pixels.width; x += 8) {
            const uint8_t* p = pixels.pixel(x, y);
            lit += p[0] + p[1] + p[2] > 60 ? 1 : 0;
        }
    EXPECT_GT(lit, 100);   // the scene, not a black preview

    screen->stopCaptureSessionRunning();
    EXPECT_FALSE(screen->isShowingCameraFrames());
}

TEST_F(ZentrixViewControllerTest, TheDefaultResolutionIsWrittenUntilTheUserChoosesOne)
{
    defaults().removeObjectForKey(keys::resolutionChanged);
    usePhone("iPhone4,1");
    ZentrixViewController::create("ZentrixViewController", {});
    EXPECT_EQ(defaults().integerForKey(keys::resolutionScale), 2);
    EXPECT_EQ(UserDefaults(defaults().file()).integerForKey(keys::resolutionScale), 2);   // synchronised

    defaults().setInteger(1, keys::resolutionChanged);
    defaults().setInteger(0, keys::resolutionScale);
    ZentrixViewController::create("ZentrixViewController", {});
    EXPECT_EQ(defaults().integerForKey(keys::resolutionScale), 0);
}

TEST_F(ZentrixViewControllerTest, TheControlsTurnWithTheDeviceOnlyWhileTheScreenIsShown)
{
    launch();
    for (int i = 0; i < 3; ++i)
        coverAndUncover();
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_NEAR(captureButtonAngle(), std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(screen->preview().orientation(), 3);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::FaceUp);
    EXPECT_NEAR(captureButtonAngle(), 0, 1e-9);
    EXPECT_EQ(screen->preview().orientation(), 3);   // face up keeps the last upright orientation

    auto other = std::make_shared<ui::ViewController>();
    other->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    screen->presentViewController(other, false);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeRight);
    EXPECT_NEAR(captureButtonAngle(), 0, 1e-9);
    // Uncovered, the screen hears how the phone is held now.
    other->dismissViewController(false);
    dispatch::RunLoop::main().drain();
    EXPECT_NEAR(captureButtonAngle(), -std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(screen->preview().orientation(), 4);

    defaults().setBool(true, keys::orientLock);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_NEAR(captureButtonAngle(), -std::numbers::pi / 2, 1e-9);
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_TRUE(
        screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation(screen->preview().orientation())));
}

// Every lens title, turned with the phone, stays in the top row above the preview; "0.5x" is the widest.
TEST_F(ZentrixViewControllerTest, ATurnedLensTitleStaysAboveThePreview)
{
    launch();
    ui::Button& lens = *controls().teleWideButton();
    const double previewTop =
        screen->preview().previewImage()->convertRectTo(screen->preview().previewImage()->bounds(), nullptr).y();
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        const std::string title = lens.titleForState(ui::ControlState::Normal).value_or("");
        seen.insert(title);
        for (auto held : {ui::DeviceOrientation::LandscapeLeft, ui::DeviceOrientation::Portrait}) {
            ui::EventInjector::rotateDevice(held);
            advance(1);
            const Rect drawn = lens.titleLabel().convertRectTo(lens.titleLabel().bounds(), nullptr);
            EXPECT_LE(drawn.maxY(), previewTop) << title;
        }
        ASSERT_TRUE(ui::EventInjector::tap(lens).ok());
        ASSERT_TRUE(waitFor([&] { return screen->isCaptureSessionRunning(); }));
        advance(1);
    }
    EXPECT_TRUE(seen.count("0.5x"));
}

TEST_F(ZentrixViewControllerTest, DisappearingStopsTheCameraAndHidesItsPreview)
{
    launch();
    auto other = std::make_shared<ui::ViewController>();
    other->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    screen->presentViewController(other, false);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->isCaptureSessionRunning());
    EXPECT_TRUE(screen->preview().previewLayer()->isHidden());
    EXPECT_TRUE(controls().captureButton()->isHidden());
    // A start queued on another thread before the screen went away (the application's becoming active queues
    // one at launch) may come only now: it leaves the camera off.
    EXPECT_FALSE(screen->session().startRunning(*screen->session().captureSession()));
    EXPECT_FALSE(screen->isCaptureSessionRunning());

    other->dismissViewController(false);
    ASSERT_TRUE(waitFor([&] { return !screen->preview().previewLayer()->isHidden(); }));
    EXPECT_TRUE(screen->isCaptureSessionRunning());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(controls().captureButton()->isHidden());
}

TEST_F(ZentrixViewControllerTest, LaunchingIn48MPSwitchesOnlyADeviceThatHasIt)
{
    for (const auto& [machine, proRaw] :
         std::vector<std::pair<std::string, bool>>{{"iPhone12,1", false}, {"iPhone15,2", true}}) {
        usePhone(machine);
        launchWithoutFrames();
        screen->setLaunchIn48MP(true);
        screen->showMoreView();
        advance(1);
        EXPECT_EQ(log->contains("setIsProRawSupported:YES"), proRaw) << machine;
        EXPECT_EQ(defaults().integerForKey(keys::resolutionScale), proRaw ? 4 : 0) << machine;
        EXPECT_EQ(defaults().integerForKey(keys::isRawPhotosOn), proRaw ? 1 : 0) << machine;
        dismissPresentedWithoutFrames();
        screen->stopCaptureSessionRunning();
        app.resetForTesting();
        delegate.reset();
        screen.reset();
    }
}

TEST_F(ZentrixViewControllerTest, PictureLimitAlertOpensTheSettingsOrTheReviewAndClearsTheLimitFlag)
{
    launchWithoutFrames();
    screen->alerts().showPhotosLimitAlert(false);
    EXPECT_TRUE(delegate->photosLimitAlertActive());   // the application's flag, raised through the screen
    ASSERT_TRUE(ui::EventInjector::pressButton("Settings").ok());
    advance(1);
    EXPECT_FALSE(delegate->photosLimitAlertActive());
    EXPECT_TRUE(log->contains("makeSettingsScreen:SettingsView"));
    EXPECT_TRUE(log->contains("setIsProRawSupported:YES"));   // iPhone 14 Pro, class 50
    EXPECT_EQ(presentedTop(), &settingsScreen->view());
    EXPECT_FALSE(screen->isVisible());
    dismissPresentedWithoutFrames();

    delegate->setPhotosLimitAlertActive(true);
    screen->alerts().pictureLimitAlert()->show();
    ASSERT_TRUE(ui::EventInjector::pressButton("Review").ok());
    advance(capturescreen::reviewOpeningDelay / 2);
    EXPECT_FALSE(log->contains("aeSetupView:YES"));   // the review opens a little later
    advance(1);
    EXPECT_FALSE(delegate->photosLimitAlertActive());
    EXPECT_TRUE(log->contains("aeSetupView:YES"));
    EXPECT_TRUE(log->contains("updateWithFolderContents"));
    EXPECT_EQ(presentedTop(), &review->view());
    EXPECT_TRUE(app.delegate() && defaults().boolForKey(keys::isReviewTapped));
}

// The Library and More screens are handed the capture screen and the application, never reaching for a global:
// closing gives the capture screen its visibility back, the Library finds the screen's one review screen, the
// More screen's reachability asks the application; once the capture screen is gone they reach nothing.
TEST_F(ZentrixViewControllerTest, TheLibraryAndMoreScreensReachTheCaptureScreenAndTheApplicationThroughTheirLinks)
{
    launchWithoutFrames();
    screen->openLibraryController();
    screen->moreButtonDidTap();
    advance(1);
    const LibraryViewController::Host library = LibraryViewController::hostFor(libraryLinks);
    const MoreView::Host more = MoreView::hostFor(moreLinks);
    for (const auto& setVisible : {library.setCaptureScreenVisible, more.setCaptureScreenVisible}) {
        setVisible(true);
        EXPECT_TRUE(screen->isVisible());
        setVisible(false);
        EXPECT_FALSE(screen->isVisible());
    }
    EXPECT_EQ(library.reviewScreen(), screen->ric());
    EXPECT_EQ(moreLinks.application.lock().get(), static_cast<CaptureApplication*>(delegate.get()));

    app.resetForTesting();
    delegate.reset();
    screen.reset();
    library.setCaptureScreenVisible(true);
    EXPECT_EQ(library.reviewScreen(), nullptr);
    EXPECT_FALSE(more.isReachable("localhost"));
}

TEST_F(ZentrixViewControllerTest, MemoryLimitAndLowSpaceAlertsOpenTheReviewOrTheLibrary)
{
    defaults().setBool(true, keys::createFoldersIsOn);
    launchWithoutFrames();
    screen->alerts().memoryLimitAlert()->show();
    ASSERT_TRUE(ui::EventInjector::pressButton("Review").ok());
    advance(1);
    EXPECT_TRUE(log->contains("makeLibraryScreen:LibraryViewController"));
    EXPECT_TRUE(log->contains("library viewDidLoad"));   // loaded when made
    EXPECT_EQ(presentedTop(), &library->view());
    dismissPresentedWithoutFrames();
    log->clear();

    auto lowSpace = std::make_shared<ui::AlertView>("WARNING", "", alertHandler(), "IGNORE",
                                                    std::vector<std::string>{"Stop & Review"});
    lowSpace->setTag(capturescreen::tagLowSpace);
    lowSpace->show();
    ASSERT_TRUE(ui::EventInjector::pressButton("IGNORE").ok());
    advance(1);
    EXPECT_TRUE(log->calls().empty());
    lowSpace->show();
    ASSERT_TRUE(ui::EventInjector::pressButton("Stop & Review").ok());
    advance(1);
    EXPECT_TRUE(log->contains("library aeSetupView:YES"));
}

TEST_F(ZentrixViewControllerTest, TurboJoinRetryAlertGoesToTheRecorder)
{
    turbo = std::make_shared<FakeTurbo>(log);
    turbo->on = false;
    launchWithoutFrames();
    for (auto [title, call] :
         {std::pair{"NO", "showTurboPreviewWindow"}, std::pair{"Process", "retryLastSubSessionExport"}}) {
        auto retry = std::make_shared<ui::AlertView>("Error", "", alertHandler(), std::nullopt,
                                                     std::vector<std::string>{"NO", "Process"});
        retry->setTag(capturescreen::tagTurboJoinRetry);
        retry->show();
        ASSERT_TRUE(ui::EventInjector::pressButton(title).ok());
        EXPECT_TRUE(log->contains(call)) << title;
        advance(1);
    }
}

TEST_F(ZentrixViewControllerTest, TurboModeHidesTheCameraSwitchAndOpensTheTurboPreview)
{
    turbo = std::make_shared<FakeTurbo>(log);
    launch();
    EXPECT_TRUE(controls().switchCameraButton()->isHidden());
    EXPECT_TRUE(log->contains("checkForResumeAndLoadLastSession"));
    EXPECT_EQ(turbo->output, screen->session().videoDataOutput());
    screen->openReviewController();
    EXPECT_TRUE(log->contains("loadPreviewForTurboMode"));
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(log->contains("makeReviewScreen:reviewImages"));
}

// The first frames of a Turbo run come from a connection that was portrait before the run: at launch and after
// the session is built again.
TEST_F(ZentrixViewControllerTest, TurboFramesArePortraitFromTheSessionsFirstFrame)
{
    turbo = std::make_shared<FakeTurbo>(log);
    launchWithoutFrames();
    auto videoConnection = [&] {
        return screen->session().videoDataOutput()->connectionWithMediaType(av::MediaType::Video);
    };
    ASSERT_TRUE(videoConnection());
    EXPECT_EQ(videoConnection()->videoOrientation(), av::VideoOrientation::Portrait);
    screen->session().configureSessionInputsAndOutputs();
    ASSERT_TRUE(videoConnection());
    EXPECT_EQ(videoConnection()->videoOrientation(), av::VideoOrientation::Portrait);
    screen->stopCaptureSessionRunning();
}

TEST_F(ZentrixViewControllerTest, ATurboRunRecordsFromTheBackCameraAndCountsItsFrames)
{
    turbo = std::make_shared<FakeTurbo>(log);
    launchWithoutFrames();
    auto host = turbo->host.lock();
    ASSERT_TRUE(host);

    EXPECT_FALSE(screen->nib().btnStop->imageForState(ui::ControlState::Normal));
    screen->Stop();
    EXPECT_TRUE(log->contains("startRecording"));
    // The start/stop button takes its stop look, pressed and not.
    EXPECT_EQ(screen->nib().btnStop->imageForState(ui::ControlState::Normal).size(), (Size{70, 70}));
    EXPECT_TRUE(screen->nib().btnStop->imageForState(ui::ControlState::Highlighted));
    ASSERT_TRUE(turbo->recordingCamera);
    EXPECT_EQ(turbo->recordingCamera->position(), av::DevicePosition::Back);
    EXPECT_TRUE(screen->sessionRunning());

    // Recorded frames count as the run's photos and keep still shots from being asked for.
    for (int i = 0; i < 3; ++i)
        host->turboFrameRecorded();
    EXPECT_EQ(screen->shooting().run().iCount(), 3);
    EXPECT_EQ(screen->shooting().run().countDown(), 3);
    EXPECT_EQ(screen->nib().lblCount->text(), "3");
    EXPECT_TRUE(screen->sessionRunning());

    turbo->finishing = true;
    screen->Stop();
    EXPECT_TRUE(log->contains("stopRecording"));
    EXPECT_FALSE(screen->sessionRunning());

    // The run has ended once its movie is finished, whatever the counts say: a frame that arrives after the
    // stop and a kept recording's count both show in the count-down's counter.
    EXPECT_FALSE(screen->shootingHasEnded());
    turbo->finishing = false;
    host->turboFrameRecorded();
    EXPECT_TRUE(screen->shootingHasEnded());
    host->updateCurrentFramesCountTo(12);
    EXPECT_TRUE(screen->shootingHasEnded());

    // A recording finished with in the preview sets every count back.
    host->updateCurrentFramesCountTo(0);
    EXPECT_EQ(screen->shooting().run().iCount(), 0);
    EXPECT_EQ(screen->nib().lblCount->text(), "0");
}

// In Turbo mode the photo limit counts what the run that starts stores into: on the back camera the recording's
// frames, on the front camera (which records none) the photos of the store, as without Turbo mode. A recording kept
// at the limit refuses no photo of the front camera, and the front camera's photos never pass the limit.
TEST_F(ZentrixViewControllerTest, InTurboModeThePhotoLimitCountsWhatTheStartingRunStoresInto)
{
    turbo = std::make_shared<FakeTurbo>(log);
    turbo->frames = 2;   // a recording kept at the limit
    defaults().setInteger(2, keys::photosLimit);
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    launch();
    const auto limitAlerts = [] {
        size_t shown = 0;
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            shown += alert->title() == "Picture Limit Reached";
        return shown;
    };
    const auto answerAlerts = [&] {
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        advance(1);
    };
    screen->Stop();
    EXPECT_FALSE(log->contains("startRecording"));
    EXPECT_EQ(limitAlerts(), 1u);
    answerAlerts();

    screen->camSwitch();
    ASSERT_TRUE(runClockUntil([&] {
        return !screen->isBackCamera() && !screen->cameraSwitch().switchingCam() && screen->isCaptureSessionRunning();
    }));
    PhotoManager& store = PhotoManager::instance();
    for (size_t shot = 1; shot <= 3; ++shot) {
        SCOPED_TRACE("front camera shot " + std::to_string(shot));
        screen->Stop();
        ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle(); }));
        EXPECT_EQ(store.allPhotos().size(), std::min<size_t>(shot, 2));
        EXPECT_EQ(limitAlerts(), shot >= 2 ? 1u : 0u);   // the second reaches the limit, the third is refused
        answerAlerts();
    }
    EXPECT_FALSE(log->contains("startRecording"));

    // Back on the back camera, a recording with room for frames starts, whatever the store holds.
    turbo->frames = 0;
    screen->camSwitch();
    ASSERT_TRUE(runClockUntil([&] {
        return screen->isBackCamera() && !screen->cameraSwitch().switchingCam() && screen->isCaptureSessionRunning();
    }));
    screen->Stop();
    EXPECT_TRUE(log->contains("startRecording"));
    EXPECT_EQ(limitAlerts(), 0u);
    screen->Stop();
}

// A Turbo recording's limit counts the recording's frames only: a photo shot before Turbo mode was on and still on
// its way to the store (its camera slow to hand it back) goes to the store, and takes none of the recording's room,
// which records every frame up to the limit.
TEST_F(ZentrixViewControllerTest, ATurboRecordingsLimitLeavesOutPhotosOnTheirWayToTheStore)
{
    turbo = std::make_shared<FakeTurbo>(log);
    turbo->on = false;
    defaults().setInteger(3, keys::photosLimit);
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    // Photos larger than any preview, so that only a photo's picture is held back.
    defaults().setInteger(2, keys::resolutionScale);
    launch();
    HeldPhotoPictures camera;
    camera.hold(screen->session().stillPhotoOutput()->maxPhotoDimensions());
    screen->Stop();
    ASSERT_TRUE(runClockUntil([&] { return camera.holdsAPhoto() && !screen->sessionRunning(); }));
    ASSERT_EQ(screen->shooting().photos().photosOnTheirWay(), 1);

    turbo->on = true;
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    const auto host = turbo->host.lock();
    ASSERT_TRUE(host);
    screen->Stop();
    ASSERT_TRUE(log->contains("startRecording"));
    for (int64_t frame = 1; frame <= 3; ++frame) {
        turbo->frames = frame;
        host->turboFrameRecorded();
        EXPECT_EQ(screen->sessionRunning(), frame < 3) << "after frame " << frame;
    }
    EXPECT_EQ(screen->shooting().photos().photosOnTheirWay(), 1);
    camera.release();
    ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle(); }));
    EXPECT_EQ(PhotoManager::instance().allPhotos().size(), 1u);
}

// The nib's start/stop button (out of sight) starts a burst as the finger comes down, never a second stream of
// shots over a run; the volume buttons take no photo; the haptic tap is a soft one.
TEST_F(ZentrixViewControllerTest, TheStartStopButtonStartsABurstOnTouchDownAndTheVolumeButtonsTakeNoPhoto)
{
    launchWithoutFrames();
    ui::Button& button = *screen->nib().btnStop;
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    button.sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_FALSE(screen->sessionRunning());

    av::AudioSession::sharedInstance().setOutputVolume(0.9f);
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(screen->sessionRunning());

    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    button.sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_TRUE(screen->sessionRunning());
    screen->Stop();
    EXPECT_FALSE(screen->sessionRunning());

    screen->nib().vholder->setUserInteractionEnabled(false);
    button.sendActionsForControlEvents(ui::ControlEvent::TouchUpOutside);
    EXPECT_TRUE(screen->nib().vholder->isUserInteractionEnabled());

    ui::ImpactFeedbackGenerator::clearPlayedImpacts();
    screen->provideHapticFeedback();
    EXPECT_EQ(ui::ImpactFeedbackGenerator::playedImpacts(), std::vector<ui::FeedbackStyle>{ui::FeedbackStyle::Soft});
    av::AudioSession::sharedInstance().setOutputVolume(0.5f);
}

TEST_F(ZentrixViewControllerTest, TheCountersGoBackToNoneOnlyBetweenRuns)
{
    launchWithoutFrames();
    ShootingRun& run = screen->shooting().run();
    run.photoCaptured();
    run.photoStored();
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    screen->resetSavedImagesCount();
    EXPECT_EQ(run.savedImagesCount(), 1);
    EXPECT_EQ(run.iCount(), 1);

    screen->Stop();
    screen->resetSavedImagesCount();
    EXPECT_EQ(run.savedImagesCount(), 0);
    EXPECT_EQ(run.iCount(), 0);
    EXPECT_EQ(screen->nib().lblCount->text(), "0");
}

// The help hook at the end of the first run, gone when the next run starts and not back at its end; Settings
// opening takes it away too.
TEST_F(ZentrixViewControllerTest, TheHelpOverlayComesAfterTheFirstRunOnlyAndGoesWithTheNextRunOrScreen)
{
    launchWithoutFrames();
    defaults().setBool(false, keys::autoSave);
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    CaptureHelpHook& hook = screen->helpHook();
    screen->Stop();
    EXPECT_FALSE(hook.helpView());
    screen->Stop();
    ASSERT_TRUE(hook.helpView());
    EXPECT_EQ(hook.helpView()->superview(), screen->nib().vholder.get());
    screen->Stop();
    EXPECT_FALSE(hook.helpView()) << "a run starting takes it away";
    screen->Stop();
    EXPECT_FALSE(hook.helpView()) << "once";

    defaults().setBool(false, keys::helpDisplayed690);
    screen->Stop();
    screen->Stop();
    ASSERT_TRUE(hook.helpView());
    screen->showMoreView();
    EXPECT_FALSE(hook.helpView());
}

// The front camera's set-up tells the application; the end of the screen's life lets the session go and stops
// hearing of its start.
TEST_F(ZentrixViewControllerTest, TheFrontCameraSetUpTellsTheApplicationAndReleasingTheSessionStopsListening)
{
    launchWithoutFrames();
    screen->setupFrontCam();
    EXPECT_EQ(delegate->cameraType(), 1);
    ASSERT_TRUE(screen->session().frontCaptureDevice());

    screen->releaseSession();
    EXPECT_FALSE(screen->hasCaptureSession());
    screen->session().setStartNotificationReceived(false);
    NotificationCenter::defaultCenter().post(av::capturesession::DidStartRunningNotification);
    EXPECT_FALSE(screen->session().flags().sessionStartNotificationReceived);
}

// The older still-image output's photo goes to the store as JPEG; one that failed or has no picture is only
// logged.
TEST_F(ZentrixViewControllerTest, APhotoOfTheOlderStillImageOutputIsStoredAndAFailedOneOnlyLogged)
{
    launchWithoutFrames();
    LogCapture lines;
    const size_t before = PhotoManager::instance().allPhotos().size();
    screen->photoCapturedWithSampleBuffer(nullptr, std::nullopt);
    auto picture = av::PixelBuffer::create(64, 48, av::PixelFormat::BGRA32);
    picture->fill(40, 120, 200, 255);
    auto sample = av::SampleBuffer::makeVideo(picture, MediaTime::zero());
    screen->photoCapturedWithSampleBuffer(sample, Error{"the lens is covered"});
    EXPECT_TRUE(lines.containsPart("Error in photo capture: the lens is covered"));
    EXPECT_TRUE(lines.containsPart("Error in photo capture: the photo has no picture"));

    screen->photoCapturedWithSampleBuffer(sample, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return PhotoManager::instance().allPhotos().size() == before + 1; }));
    const auto stored = PhotoManager::instance().allPhotos().back();
    const std::optional<plist::Data> data = stored->photoFullData();
    ASSERT_TRUE(data);
    Result<Image> image = Image::decode(*data);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->size(), (Size{64, 48}));
}

TEST_F(ZentrixViewControllerTest, A48MegapixelLaunchForcesRawAndStoresItWhenTheSettingsOpen)
{
    defaults().setBool(true, keys::isPortraitModeOn);
    defaults().setBool(true, keys::isLivePhotosOn);
    launch();
    EXPECT_EQ(screen->session().flags().currentCaptureMode, CaptureSessionFlags::modePortrait);
    EXPECT_FALSE(controls().manualControlButton()->isHidden());

    screen->setLaunchIn48MP(true);
    screen->setCaptureSessionNeedsRefresh(true);
    screen->performViewWillAppearOps();
    EXPECT_TRUE(screen->session().flags().isRAWEnabled);
    EXPECT_FALSE(screen->session().flags().isPortraitMode);
    EXPECT_FALSE(screen->session().flags().isLivePhotoMode);
    EXPECT_EQ(screen->session().flags().currentCaptureMode, CaptureSessionFlags::modeRAW);
    EXPECT_TRUE(controls().manualControlButton()->isHidden());
    EXPECT_FALSE(screen->session().flags().captureSessionNeedsRefresh);

    screen->showMoreView();
    EXPECT_EQ(defaults().integerForKey(keys::resolutionScale), 4);
    EXPECT_EQ(defaults().integerForKey(keys::resolutionChanged), 1);
    EXPECT_EQ(defaults().integerForKey(keys::isRawPhotosOn), 1);
}

// The 48MP Mode shortcut, taken while the camera runs, shoots 48 MP from its first photo, before Settings ever
// stored the size: the camera's format and the photo output take 8064x6048 and the shot asks for it, in RAW. (The
// table of every camera reads such photos back: EveryCameraShoots.)
TEST_F(ZentrixViewControllerTest, TheFirstPhotoOfThe48MPShortcutIs48MP)
{
    usePhone("iPhone16,1");
    launch();
    ASSERT_TRUE(app.openURLFromSystem("zentrix://open48MP"));
    ASSERT_TRUE(runClockUntil([&] { return screen->isCaptureSessionRunning(); }));
    EXPECT_EQ(defaults().integerForKey(keys::resolutionScale), 0);   // Settings has not stored 48 MP
    const av::PhotoOutput& output = *screen->session().stillPhotoOutput();
    EXPECT_EQ(output.maxPhotoDimensions(), (av::Dimensions{8064, 6048}));
    const av::PhotoSettings settings =
        stillPhotoSettings(output, screen->shooting().stillPhotoRequest(), home() / "tmp");
    EXPECT_EQ(settings.maxPhotoDimensions(), (av::Dimensions{8064, 6048}));
    EXPECT_NE(settings.rawPhotoPixelFormatType(), 0u);
    EXPECT_FALSE(settings.processedCodec());
}

// The front camera switched to during a run shoots on, at its own size nearest the one asked: the tablet's 1.2 MP
// front camera under an 8 MP setting. No shot is refused and no alert comes.
TEST_F(ZentrixViewControllerTest, AFrontCameraSwitchedToDuringARunShootsOnAtItsNearestSize)
{
    usePhone("iPad7,5");
    defaults().setInteger(2, keys::resolutionScale);
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setString("1/2 seconds", keys::delayString);
    launch();
    screen->Stop();
    const auto stored = [] { return PhotoManager::instance().allPhotos().size(); };
    ASSERT_TRUE(runClockUntil([&] { return stored() >= 2; }));
    ASSERT_TRUE(ui::EventInjector::tap(*controls().switchCameraButton()).ok());
    // Until the front camera has shot, or the run has ended without it.
    ASSERT_TRUE(runClockUntil([&] { return (!screen->isBackCamera() && stored() >= 6) || !screen->sessionRunning(); }));
    EXPECT_TRUE(screen->sessionRunning());
    EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty());
    screen->Stop();
    ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle(); }));
    auto size = [](const std::shared_ptr<PhotoItem>& item) {
        Result<Image> image = Image::withContentsOfFile(item->photoFullPath());
        return image ? Size{double(image->pixelWidth()), double(image->pixelHeight())} : Size{};
    };
    const auto photos = PhotoManager::instance().allPhotos();
    EXPECT_EQ(size(photos.front()), (Size{3264, 2448}));
    EXPECT_EQ(size(photos.back()), (Size{1280, 960}));
}

// The camera switch tapped while a photo of a burst is in flight, the camera slow to hand that photo back (as on a
// busy machine): the switch waits for it, and the run goes on through the switch, on the other camera, each way.
// The photo's picture is held until the run has asked for the switch again, so the order that used to freeze the
// run (the stop square shown, nothing shot) comes every time.
TEST_F(ZentrixViewControllerTest, ASwitchTappedWhileAPhotoIsSlowToComeBackEndsOnTheOtherCameraWithTheRunGoingOn)
{
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    launch();
    HeldPhotoPictures camera;
    const auto stored = [] { return PhotoManager::instance().allPhotos().size(); };
    // A run that nothing takes on any more: the switch still waits, for no photo, and none runs.
    const auto stalled = [&] {
        return screen->sessionRunning() && screen->cameraSwitch().switchingCamFlag()
            && !screen->shooting().photos().takingPhoto() && !screen->cameraSwitch().switchingCam();
    };
    for (bool toFront : {true, false}) {
        SCOPED_TRACE(toFront ? "to the front camera" : "back to the back camera");
        ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle() && screen->isCaptureSessionRunning(); }));
        camera.hold(screen->session().stillPhotoOutput()->maxPhotoDimensions());
        const int64_t captured = screen->shooting().run().savedImagesCount();
        screen->Stop();
        ASSERT_TRUE(screen->shooting().photos().takingPhoto());
        ASSERT_TRUE(ui::EventInjector::tap(*controls().switchCameraButton()).ok());
        ASSERT_TRUE(screen->cameraSwitch().switchingCamFlag());
        // The photo is told captured, its picture held: the run's next shot finds the switch waiting for it.
        ASSERT_TRUE(runClockUntil(
            [&] { return screen->shooting().run().savedImagesCount() == captured + 1 && camera.holdsAPhoto(); }));
        advance(1);
        EXPECT_EQ(screen->isBackCamera(), toFront);
        camera.release();

        const size_t before = stored();
        const auto shotOnTheOther = [&] { return screen->isBackCamera() != toFront && stored() >= before + 3; };
        while (!shotOnTheOther()) {
            ASSERT_TRUE(runClockUntil([&] { return shotOnTheOther() || stalled() || !screen->sessionRunning(); }));
            advance(0);   // whatever the main queue still holds may take it on
            ASSERT_TRUE(screen->sessionRunning());
            ASSERT_FALSE(stalled()) << "the run shows as running and takes no photo";
        }
        EXPECT_FALSE(screen->cameraSwitch().switchingCamFlag());
        screen->Stop();
    }
    ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle(); }));
    EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty());
}

// A switch tapped while a single photo is in flight goes once that photo is in: it is not left for the next run's
// first shot to make by surprise.
TEST_F(ZentrixViewControllerTest, ASwitchTappedDuringASinglePhotoGoesOnceThePhotoIsIn)
{
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    launch();
    screen->Stop();
    ASSERT_TRUE(screen->shooting().photos().takingPhoto());
    ASSERT_TRUE(ui::EventInjector::tap(*controls().switchCameraButton()).ok());
    ASSERT_TRUE(screen->cameraSwitch().switchingCamFlag());
    // Switched, and the photo in the store: the switch may end before the photo's file is written.
    const auto switched = [&] {
        return !screen->isBackCamera() && !screen->cameraSwitch().switchingCam() && screen->shooting().isIdle();
    };
    const auto leftWaiting = [&] {
        return screen->shooting().isIdle() && screen->cameraSwitch().switchingCamFlag()
            && !screen->cameraSwitch().switchingCam();
    };
    while (!switched()) {
        ASSERT_TRUE(runClockUntil([&] { return switched() || leftWaiting(); }));
        advance(0);
        ASSERT_FALSE(leftWaiting()) << "the switch waits for the next run";
    }
    EXPECT_EQ(PhotoManager::instance().allPhotos().size(), 1u);
    EXPECT_FALSE(screen->sessionRunning());
}

TEST_F(ZentrixViewControllerTest, EveryAppearanceHandsTheSettingsSnapshotToTheLockScreen)
{
    usePhone("iPhone16,1");   // system 18
    defaults().setInteger(2, keys::shootingMode);
    defaults().setString("1/2 second", keys::delayString);
    launch();
    ASSERT_EQ(appContext->updates, 1);
    EXPECT_TRUE(appContext->last->captureAtLaunchFromWidgetEnabled);   // absent reads as YES
    EXPECT_EQ(appContext->last->shootingMode, 2);
    // The first snapshot after a fresh start already carries the delay the settings give.
    EXPECT_FLOAT_EQ(appContext->last->delayBetweenPics, 0.5f);

    defaults().setBool(false, keys::isAutoOnFromControlCenter);
    coverAndUncover();
    ASSERT_EQ(appContext->updates, 2);
    EXPECT_FALSE(appContext->last->captureAtLaunchFromWidgetEnabled);
}

TEST_F(ZentrixViewControllerTest, OlderSystemsKeepNoSnapshot)
{
    launch();   // iPhone 14 Pro on 17.5
    EXPECT_EQ(appContext->updates, 0);
}

TEST_F(ZentrixViewControllerTest, TheStatusLineSaysWhatIsOn)
{
    launch();
    struct Case {
        bool autoSave, gps;
        const char* text;
    };
    for (auto c :
         std::initializer_list<Case>{{true, true, "Auto-Save On"}, {false, true, "GPS On"}, {false, false, nullptr}}) {
        defaults().setBool(c.autoSave, keys::autoSave);
        defaults().setBool(c.gps, keys::isGPSOn);
        coverAndUncover();
        EXPECT_EQ(screen->nib().lblStatus->isHidden(), c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(screen->nib().lblStatus->text(), c.text);
        }
    }
}

TEST_F(ZentrixViewControllerTest, ARatingIsAskedForOnlyWhenDue)
{
    launch();
    EXPECT_EQ(StoreReviewController::requestCount(), 0);   // not on the first appearance

    coverAndUncover();
    ASSERT_TRUE(waitFor([&] { return !screen->preview().previewLayer()->isHidden(); }));
    EXPECT_EQ(StoreReviewController::requestCount(), 0);   // no date recorded: never

    defaults().setBool(true, keys::showFirstReviewAlertAsUserReviewedFirstSet);
    coverAndUncover();
    ASSERT_TRUE(waitFor([&] { return StoreReviewController::requestCount() == 1; }));
    EXPECT_FALSE(defaults().boolForKey(keys::showFirstReviewAlertAsUserReviewedFirstSet));

    coverAndUncover();
    ASSERT_TRUE(waitFor([&] { return !screen->preview().previewLayer()->isHidden(); }));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(StoreReviewController::requestCount(), 1);   // asked just now

    reviewprompt::updateLastReviewRequestDate(defaults(),
                                              reviewprompt::currentTime() - reviewprompt::requestInterval - 1);
    coverAndUncover();
    ASSERT_TRUE(waitFor([&] { return StoreReviewController::requestCount() == 2; }));
}

TEST_F(ZentrixViewControllerTest, TheMoreButtonShowsBesideTheShutterAndOpensTheMoreScreen)
{
    launch();
    ui::Button& more = *screen->nib().moreButton;
    EXPECT_FALSE(more.isHidden());
    EXPECT_FALSE(more.currentImage().isNull());
    const Rect bounds = screen->view().bounds();
    const Rect frame = more.convertRectTo(more.bounds(), &screen->view());
    const Rect shutter =
        controls().captureButton()->convertRectTo(controls().captureButton()->bounds(), &screen->view());
    EXPECT_TRUE(bounds.contains({frame.midX(), frame.midY()}));
    EXPECT_FALSE(frame.intersects(shutter));
    EXPECT_NEAR(frame.midY(), shutter.midY(), 1);
    ASSERT_TRUE(ui::EventInjector::tap(more).ok());   // nothing lies over it
    advance(1);
    EXPECT_TRUE(log->contains("makeMoreScreen:MoreView"));
    EXPECT_NE(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(ZentrixViewControllerTest, TheGuideOpenedFromTheUpdateNoticeGivesTheScreenBackItsVisibility)
{
    launch();
    ASSERT_TRUE(screen->prompts().checkForAppUpdateLaunch());
    ASSERT_TRUE(ui::EventInjector::pressButton("Help").ok());
    advance(1);
    ASSERT_TRUE(dynamic_cast<HelpTextViewController*>(screen->presentedViewController()));
    EXPECT_FALSE(screen->isVisible());
    ASSERT_TRUE(tapView("help-close"));
    advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(ZentrixViewControllerTest, TheLockScreensLibraryButtonOpensTheReviewOnceAfterTheImport)
{
    launchWithoutFrames();
    screen->askForReviewAfterImport();
    NotificationCenter::defaultCenter().post("doneReadingLockedCaptureSessionDirectory");
    advance(1);
    EXPECT_TRUE(log->contains("aeSetupView:YES"));
    dismissPresentedWithoutFrames();
    log->clear();

    NotificationCenter::defaultCenter().post("doneReadingLockedCaptureSessionDirectory");
    advance(1);
    EXPECT_FALSE(log->contains("aeSetupView:YES"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// The lock screen's library button pressed while a run goes on in the application: nothing opens over the run, and
// the review opens once the run has ended (here as the application leaves the foreground) and the application is
// active again, once.
TEST_F(ZentrixViewControllerTest, TheLockScreensLibraryButtonDuringARunOpensTheReviewOnceTheRunEnds)
{
    launchWithoutFrames();
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setInteger(4, keys::timer);   // the run waits in its 30 s count-down
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    screen->askForReviewAfterImport();
    NotificationCenter::defaultCenter().post("doneReadingLockedCaptureSessionDirectory");
    advance(1);
    EXPECT_FALSE(log->contains("aeSetupView:YES"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    app.resignActive();
    EXPECT_FALSE(screen->sessionRunning());
    advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    app.becomeActive();
    advance(1);
    EXPECT_TRUE(log->contains("aeSetupView:YES"));
    EXPECT_NE(screen->presentedViewController(), nullptr);
    dismissPresentedWithoutFrames();
    log->clear();
    screen->Stop();
    screen->Stop();
    advance(1);
    EXPECT_FALSE(log->contains("aeSetupView:YES"));
}

// The run's last shot is stored before its capture has finished (a live photo's movie records on): the review waits
// for the capture's end too, and opens then, with nothing else happening on the screen.
TEST_F(ZentrixViewControllerTest, TheLockScreensLibraryButtonOpensTheReviewOnceTheRunsLastCaptureHasFinished)
{
    defaults().setBool(true, keys::isLivePhotosOn);
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    launch();
    screen->Stop();
    screen->askForReviewAfterImport();
    NotificationCenter::defaultCenter().post("doneReadingLockedCaptureSessionDirectory");
    ASSERT_TRUE(runClockUntil([&] { return PhotoManager::instance().allPhotos().size() == 1; }));
    EXPECT_FALSE(screen->shooting().isIdle());   // the movie is still on its way
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle(); }));
    advance(1);
    EXPECT_TRUE(log->contains("aeSetupView:YES"));
}

TEST_F(ZentrixViewControllerTest, TheActivityIndicatorAskedForFromAnotherThreadTurnsOnTheMainThread)
{
    launch();
    ASSERT_FALSE(controls().isActivityIndicatorAnimating());
    std::thread worker([&] { screen->showActivityIndicator(); });
    worker.join();
    EXPECT_FALSE(controls().isActivityIndicatorAnimating());   // nothing touched off the main thread
    EXPECT_TRUE(screen->nib().vholder->isUserInteractionEnabled());
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(controls().isActivityIndicatorAnimating());
    EXPECT_FALSE(screen->nib().vholder->isUserInteractionEnabled());

    std::thread hider([&] { screen->hideActivityIndictor(); });
    hider.join();
    EXPECT_TRUE(controls().isActivityIndicatorAnimating());
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(controls().isActivityIndicatorAnimating());
}

TEST_F(ZentrixViewControllerTest, TheLibraryButtonDuringARunOpensNothingAndLeavesNoSpinnerTurning)
{
    launchWithoutFrames();
    defaults().setInteger(0, keys::shootingMode);
    defaults().setInteger(4, keys::timer);   // the run waits in its 30 s count-down
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    screen->reviewPhotos();
    advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(controls().isActivityIndicatorAnimating());
    EXPECT_TRUE(screen->nib().vholder->isUserInteractionEnabled());
    screen->Stop();
    EXPECT_FALSE(screen->sessionRunning());
    EXPECT_FALSE(controls().isActivityIndicatorAnimating());
}

TEST_F(ZentrixViewControllerTest, LaunchGPSStopsOneSecondAfterTheScreenWasMade)
{
    defaults().setBool(true, keys::isGPSOn);
    launchWithoutFrames();
    EXPECT_TRUE(screen->location().manager()->isUpdatingLocation());
    advance(capturescreen::launchGPSDuration);
    EXPECT_FALSE(screen->location().manager()->isUpdatingLocation());
    screen->startUpdatingGPS();
    EXPECT_TRUE(screen->location().manager()->isUpdatingLocation());
}

TEST_F(ZentrixViewControllerTest, RefusedCameraAccessShowsTheLabelAndLeavesTheSecondHalfOfTheAppearance)
{
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Denied);
    startApplication();
    ASSERT_TRUE(waitFor([&] { return ui::EventInjector::findView("camNoPermLabel") != nullptr; }));
    EXPECT_FALSE(screen->hasCaptureSession());
    EXPECT_FALSE(controls().isActivityIndicatorAnimating());
    EXPECT_FALSE(ui::EventInjector::findView("badgeLabel"));   // nothing stored, so no empty red badge

    // Neither the shutter nor Capture at Launch shows a run that could take no photo.
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    LogCapture logs;
    ASSERT_TRUE(ui::EventInjector::tap(*controls().captureButton()).ok());
    EXPECT_FALSE(screen->sessionRunning());
    ASSERT_TRUE(
        app.openURLFromSystem("zentrix://openCaptureAtLaunch",
                              {{ui::OpenURLOptionsSourceApplicationKey, ZentrixAppDelegate::bundleIdentifier}}));
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(screen->sessionRunning());
    EXPECT_FALSE(screen->outsideRequests().runAsked());
    ui::View* disc = controls().captureButton()->viewWithTag(CaptureControls::shutterDiscTag);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->frame().width(), 56);   // the idle disc, not the stop square
    EXPECT_TRUE(logs.containsPart("The camera is not allowed for this application: no run starts"));
}

TEST_F(ZentrixViewControllerTest, SettingsAndMoreWithoutTheirScreensLeaveTheRunAndTheCameraGoing)
{
    withoutSettingsScreen = true;   // and no More screen either
    launch();
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setInteger(1, keys::timer);   // a count-down of 3 s, during which More can be tapped
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    screen->moreButtonDidTap();
    screen->showMoreView();   // the Settings screen's way in
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(screen->sessionRunning());
    EXPECT_TRUE(screen->isCaptureSessionRunning());
    EXPECT_TRUE(screen->isVisible());
    screen->Stop();
    EXPECT_FALSE(screen->sessionRunning());
}

TEST_F(ZentrixViewControllerTest, ARunTakesItsPhotosInTheOrientationTheDeviceIsHeldIn)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    screen->Stop();
    auto connection = screen->session().stillPhotoOutput()->connectionWithMediaType(av::MediaType::Video);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->videoOrientation(), av::VideoOrientation::LandscapeRight);
    ASSERT_TRUE(waitFor([&] { return !screen->sessionRunning() && screen->shooting().photos().idle(); }));
}

// The phone turned while Settings covers the screen: uncovered, the controls turn as the phone is held and the
// photos are taken as it is held, as exiftool reads them, a single shot as a run paused in its count-down. Turned
// back upright while covered, they come up upright again.
TEST_F(ZentrixViewControllerTest, PhotosAreTakenAsThePhoneIsHeldWhateverItDidWhileSettingsWasUp)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    auto orientationTag = [](const std::filesystem::path& photo) {
        const std::filesystem::path out = photo.parent_path() / "orientation.txt";
        if (std::system(("exiftool -s3 -n -Orientation '" + photo.string() + "' > '" + out.string() + "'").c_str())
            != 0)
            return std::string("exiftool failed");
        const plist::Data text = files::readFile(out, kTestFileBytes).valueOr({});
        std::filesystem::remove(out);
        return std::string(text.begin(), text.end());
    };
    struct Case {
        const char* name;
        bool countDown;   // the run was started and paused in its count-down by Settings
        ui::DeviceOrientation held;
        double angle;
        const char* tag;
    };
    for (const Case& c : {Case{"shot", false, ui::DeviceOrientation::LandscapeLeft, std::numbers::pi / 2, "1\n"},
                          Case{"paused run", true, ui::DeviceOrientation::LandscapeRight, -std::numbers::pi / 2, "3\n"},
                          Case{"upright again", false, ui::DeviceOrientation::Portrait, 0, "6\n"}}) {
        SCOPED_TRACE(c.name);
        defaults().setInteger(c.countDown ? 1 : 0, keys::timer);   // a count-down of 3 s, or none
        if (c.countDown)
            screen->Stop();
        screen->showMoreView();
        advance(1);
        ASSERT_FALSE(screen->isVisible());
        ui::EventInjector::rotateDevice(c.held);
        screen->dismissViewController(true);
        advance(1);
        ASSERT_TRUE(waitFor([&] { return screen->isVisible() && screen->isCaptureSessionRunning(); }));
        advance(1);
        EXPECT_NEAR(captureButtonAngle(), c.angle, 1e-9);
        const size_t before = PhotoManager::instance().allPhotos().size();
        if (c.countDown)
            advance(4);
        else
            screen->Stop();
        ASSERT_TRUE(waitFor([&] {
            return !screen->sessionRunning() && screen->shooting().photos().idle()
                && PhotoManager::instance().allPhotos().size() == before + 1;
        }));
        EXPECT_EQ(orientationTag(PhotoManager::instance().allPhotos().back()->photoFullPath()), c.tag);
    }
}

TEST_F(ZentrixViewControllerTest, ARunStartsWithContinuousAutoFocusWhenTheSettingIsOnAndNothingIsLocked)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    const std::shared_ptr<av::CaptureDevice> camera = screen->session().currentCaptureDevice();
    auto lockFocus = [&] {
        ASSERT_TRUE(camera->lockForConfiguration());
        camera->setFocusMode(av::FocusMode::Locked);
        camera->unlockForConfiguration();
    };
    struct Case {
        bool autoFocus;
        bool lockedFE;
        av::FocusMode expected;
    };
    for (auto [autoFocus, lockedFE, expected] :
         {Case{true, false, av::FocusMode::ContinuousAutoFocus}, Case{false, false, av::FocusMode::Locked},
          Case{true, true, av::FocusMode::Locked}}) {
        defaults().setBool(autoFocus, keys::autoFocus);
        screen->manualControls().boxes().setLockedFE(lockedFE);
        lockFocus();
        screen->Stop();   // the shutter starts a run
        EXPECT_EQ(camera->focusMode(), expected) << autoFocus << lockedFE;
        ASSERT_TRUE(waitFor([&] { return !screen->sessionRunning() && screen->shooting().photos().idle(); }));
    }
    // Coming back to the screen restores it too.
    defaults().setBool(true, keys::autoFocus);
    lockFocus();
    coverAndUncover();
    EXPECT_EQ(camera->focusMode(), av::FocusMode::ContinuousAutoFocus);
}

TEST_F(ZentrixViewControllerTest, TheScreenGoingDuringARunLeavesOnlyWholePhotosAndNothingReachesIt)
{
    // The first file the store writes off the main thread is held before it is renamed into place until the
    // screen has begun to go, so that a photo is being written as it goes, and its end comes after.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool screenGoing = false;
    files::setBeforeRenameHookForTesting([&](const std::filesystem::path&) {
        if (dispatch::isMainThread())
            return;
        std::unique_lock lock(mutex);
        if (held)
            return;
        held = true;
        changed.notify_all();
        changed.wait_for(lock, hangLimitDuration, [&] { return screenGoing; });
    });
    struct AtTheEnd {
        std::function<void()> run;
        ~AtTheEnd() { run(); }
    } releaseAndRemoveTheHook{[&] {
        {
            std::lock_guard lock(mutex);
            screenGoing = true;
            changed.notify_all();
        }
        files::setBeforeRenameHookForTesting({});
    }};
    launch();
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    defaults().setBool(true, keys::autoSave);
    screen->Stop();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return held;
    }));
    std::weak_ptr<PhotoCaptureProcessor> photos = screen->shooting().photos().weak_from_this();
    // As at the end of the process: the screen goes with photos captured, being processed and being written.
    {
        std::lock_guard lock(mutex);
        screenGoing = true;
        changed.notify_all();
    }
    app.resetForTesting();
    delegate.reset();
    screen.reset();
    ASSERT_TRUE(waitFor([&] { return photos.expired(); }));
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(PhotoManager::instance().allPhotos().empty());
    for (const auto& item : PhotoManager::instance().allPhotos()) {
        auto file = files::readFile(item->photoFullPath(), kTestFileBytes);
        ASSERT_TRUE(file.ok()) << item->photoFullPath();
        EXPECT_TRUE(Image::decode(*file).ok()) << item->photoFullPath();
    }
}

// A block on a global queue holds the screen (as the camera session's calls do, each owning the screen while it
// calls) while the application lets it go: the block lets go last, on its thread, and the screen with all it holds
// is torn down on the main thread all the same.
TEST_F(ZentrixViewControllerTest, AScreenABlockLetsGoLastIsDestroyedOnTheMainThread)
{
    struct AppContextNotingItsEnd : RecordingAppContext {
        explicit AppContextNotingItsEnd(std::atomic<int>& endedOn) : endedOn(endedOn) {}
        ~AppContextNotingItsEnd() override { endedOn = dispatch::isMainThread() ? 1 : 2; }
        std::atomic<int>& endedOn;
    };
    std::atomic<int> endedOn = 0;   // 1 on the main thread, 2 on another
    appContext = std::make_shared<AppContextNotingItsEnd>(endedOn);
    launch();
    appContext.reset();   // the screen holds what it was handed
    screen->stopCaptureSessionRunning();
    dispatch::Semaphore letGo;
    dispatch::globalQueue().async([held = std::exchange(screen, nullptr), &letGo] { letGo.wait(hangLimit); });
    app.resetForTesting();
    delegate.reset();
    dispatch::RunLoop::main().advance(1);   // what the run loop holds of the screen lets go first
    ASSERT_EQ(endedOn, 0);
    letGo.signal();
    ASSERT_TRUE(dispatch::waitUntilGlobalQueuesIdle(hangLimit));
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return endedOn != 0; }, hangLimit));
    EXPECT_EQ(endedOn, 1);
}

TEST_F(ZentrixViewControllerTest, BecomingActiveStartsTheCaptureAskedForAtLaunchOrFromTheLockScreen)
{
    launch();
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setInteger(1, keys::timer);   // the run counts down first: no photo is taken here

    app.resignActive();
    defaults().setInteger(1, keys::launchedFromLockOrControlCenter);
    app.becomeActive();
    EXPECT_TRUE(screen->sessionRunning());
    EXPECT_EQ(defaults().integerForKey(keys::launchedFromLockOrControlCenter), 0);
    screen->Stop();
    // The camera restarts on a background queue; the next return starts from a running camera, as a person's would.
    ASSERT_TRUE(waitFor([&] { return screen->isCaptureSessionRunning(); }));

    // Capture at launch on the return to the foreground: the delegate asks, the screen's activation starts it.
    app.resignActive();
    defaults().setBool(true, keys::isAutoOn);
    app.becomeActive();
    ASSERT_TRUE(waitFor([&] { return screen->sessionRunning(); }));
    EXPECT_FALSE(screen->outsideRequests().runAsked());
    // The run started by itself shows itself as any other: the idle disc while it counts down, the stop square
    // once it shoots.
    ui::View* disc = controls().captureButton()->viewWithTag(CaptureControls::shutterDiscTag);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->frame().width(), 56);
    advance(3);
    EXPECT_EQ(disc->frame().width(), 30);
    EXPECT_FALSE(controls().infoButton()->isEnabled());
    screen->Stop();
    advance(1);
    EXPECT_EQ(disc->frame().width(), 56);
}

// Capture at Launch asked while the review or the Library covers the camera shows no run under it; the run starts,
// and shoots, once the capture screen is back and its camera runs. Not a press of the shutter, its photos join the
// newest group, the shutter's run's, as do those of the shortcut over the camera.
TEST_F(ZentrixViewControllerTest, CaptureAtLaunchOverAnotherScreenShootsOnceTheCameraShowsAgain)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    PhotoManager& store = PhotoManager::instance();
    screen->Stop();
    // The run is over once its photo's storing is, a moment after the store lists it: a request before that is
    // the run's own.
    const auto runOverWith = [&](size_t photos) {
        return !screen->shooting().run().runUnderWay() && store.allPhotos().size() == photos;
    };
    ASSERT_TRUE(waitFor([&] { return runOverWith(1); }));

    const plist::Dict ownOpener{{ui::OpenURLOptionsSourceApplicationKey, ZentrixAppDelegate::bundleIdentifier}};
    for (bool folders : {false, true}) {   // the review, then the Library
        SCOPED_TRACE(folders ? "Library" : "review");
        defaults().setBool(folders, keys::createFoldersIsOn);
        const size_t stored = store.allPhotos().size();
        const int64_t captured = screen->shooting().run().savedImagesCount();
        screen->reviewPhotos();
        advance(1);
        ASSERT_NE(screen->presentedViewController(), nullptr);
        ASSERT_TRUE(app.openURLFromSystem("zentrix://openCaptureAtLaunch", ownOpener));
        advance(1);
        ASSERT_FALSE(screen->sessionRunning());
        EXPECT_FALSE(screen->isCaptureSessionRunning());

        screen->dismissViewController(false);
        // The preview shows as the camera is back, and the run asks for its photo in the same step.
        ASSERT_TRUE(waitFor([&] { return !screen->preview().previewLayer()->isHidden(); }));
        ASSERT_TRUE(screen->shooting().photos().takingPhoto()
                    || screen->shooting().run().savedImagesCount() > captured);
        ASSERT_TRUE(waitFor([&] { return runOverWith(stored + 1); }));
    }
    ASSERT_TRUE(app.openURLFromSystem("zentrix://openCaptureAtLaunch", ownOpener));
    ASSERT_TRUE(waitFor([&] { return runOverWith(4); }));
    EXPECT_EQ(store.groups().size(), 1u);
}

// Capture at Launch asked during a counted run, while its photo is in flight (the camera slow to hand it back) or
// while it counts down: that run is the one asked for. Its count-down goes on where it was, not started again, and
// it takes the count of photos the person set, no more.
TEST_F(ZentrixViewControllerTest, CaptureAtLaunchDuringACountedRunIsThatRun)
{
    defaults().setInteger(ShootingRun::modeRunOf5, keys::shootingMode);
    launch();
    const plist::Dict ownOpener{{ui::OpenURLOptionsSourceApplicationKey, ZentrixAppDelegate::bundleIdentifier}};
    for (int64_t timer : {0, 1}) {
        SCOPED_TRACE(timer ? "counting down" : "a photo in flight");
        defaults().setInteger(timer, keys::timer);
        const int64_t before = screen->shooting().run().savedImagesCount();
        HeldPhotoPictures camera;
        camera.hold(screen->session().stillPhotoOutput()->maxPhotoDimensions());
        screen->Stop();
        if (timer) {
            ASSERT_EQ(screen->shooting().run().countDown(), 3);
            advance(1);
        } else {
            ASSERT_TRUE(screen->shooting().photos().takingPhoto());
        }
        ASSERT_TRUE(app.openURLFromSystem("zentrix://openCaptureAtLaunch", ownOpener));
        if (timer) {
            advance(1);
            EXPECT_EQ(screen->shooting().run().countDown(), 1);
        }
        camera.release();
        ASSERT_TRUE(runClockUntil([&] { return screen->shooting().isIdle(); }));
        advance(1);
        EXPECT_EQ(screen->shooting().run().savedImagesCount(), before + 5);
        EXPECT_TRUE(screen->shooting().isIdle());
    }
}

// Capture at Launch asked while a sheet covers the camera (More, or the guide the update notice opens; the camera
// runs on under them), or while the application is in the background (which the shortcut brings forward): the run
// starts, and shoots, as the camera shows again, and the start is not kept for a later start of the camera (a
// switch) to take by surprise.
TEST_F(ZentrixViewControllerTest, CaptureAtLaunchUnderASheetOrFromTheBackgroundShootsAsTheCameraShowsAndNeverLater)
{
    launch();
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    PhotoManager& store = PhotoManager::instance();
    const plist::Dict ownOpener{{ui::OpenURLOptionsSourceApplicationKey, ZentrixAppDelegate::bundleIdentifier}};
    enum class Away { More, Guide, Background };
    for (Away away : {Away::More, Away::Guide, Away::Background}) {
        SCOPED_TRACE(away == Away::More        ? "under More"
                         : away == Away::Guide ? "under the guide"
                                               : "from the background");
        const bool fromBackground = away == Away::Background;
        const size_t stored = store.allPhotos().size();
        if (fromBackground) {
            app.sendToBackground();
        } else {
            if (away == Away::More)
                screen->moreButtonDidTap();
            else
                screen->openHelpScreen();
            advance(1);
            ASSERT_NE(screen->presentedViewController(), nullptr);
        }
        ASSERT_TRUE(app.openURLFromSystem("zentrix://openCaptureAtLaunch", ownOpener));
        if (fromBackground) {
            EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
            // The preview shows once the camera runs again, after the screen has been told so.
            ASSERT_TRUE(waitFor([&] { return !screen->preview().previewLayer()->isHidden(); }));
        } else {
            advance(1);
            EXPECT_FALSE(screen->sessionRunning());
            EXPECT_FALSE(screen->shooting().photos().takingPhoto());

            if (away == Away::More)
                screen->dismissViewController(true);
            else
                ASSERT_TRUE(ui::EventInjector::tap(*ui::EventInjector::findView("help-close")).ok());
            advance(1);
            ASSERT_EQ(screen->presentedViewController(), nullptr);
        }
        // The run is under way: its photo asked for, on its way to the store, or stored already.
        ASSERT_TRUE(!screen->shooting().isIdle() || store.allPhotos().size() > stored);
        // Until its photo is in; nothing asked and nothing shooting on a camera that shows is a run that never comes.
        ASSERT_TRUE(runClockUntil([&] {
            return screen->shooting().isIdle()
                && (store.allPhotos().size() > stored
                    || (!screen->outsideRequests().runAsked() && screen->isShowingCameraFrames()));
        }));
        ASSERT_EQ(store.allPhotos().size(), stored + 1);
        EXPECT_FALSE(screen->outsideRequests().runAsked());
    }

    // A camera switch starts the camera again: no run comes with it.
    ASSERT_TRUE(ui::EventInjector::tap(*controls().switchCameraButton()).ok());
    ASSERT_TRUE(runClockUntil([&] {
        return !screen->isBackCamera() && !screen->cameraSwitch().switchingCam() && screen->isCaptureSessionRunning();
    }));
    advance(1);
    EXPECT_FALSE(screen->sessionRunning());
    EXPECT_EQ(store.allPhotos().size(), 3u);
    EXPECT_EQ(store.groups().size(), 1u);
}

// The lock screen's buttons while another screen of the application covers the camera: nothing can be presented
// over it, so the screen asked for opens once it has closed (the library button over Settings or More, the
// settings button over the review); a screen asked for that is what covers the camera is not opened again after.
TEST_F(ZentrixViewControllerTest, TheLockScreensButtonsOpenTheirScreenOnceTheOneOverTheCameraCloses)
{
    launch();
    const auto presentedRoot = [&]() -> ui::ViewController* {
        auto* navigation = dynamic_cast<ui::NavigationController*>(screen->presentedViewController());
        return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front().get()
                                                                    : screen->presentedViewController();
    };
    const auto reviewShown = [&] { return review && presentedRoot() == review.get(); };
    const auto settingsShown = [&] { return settingsScreen && presentedRoot() == settingsScreen.get(); };
    const auto openReview = [&] {
        screen->reviewPhotos();
        advance(1);
    };
    const auto askReview = [&] {
        screen->askForReviewAfterImport();
        NotificationCenter::defaultCenter().post("doneReadingLockedCaptureSessionDirectory");
    };
    const auto askSettings = [&] { screen->askForSettings(); };
    struct Case {
        const char* name;
        std::function<void()> cover;
        std::function<void()> ask;
        std::function<bool()> opensAfter;   // none: nothing opens after
    };
    const Case cases[] = {
        {"library over Settings", askSettings, askReview, reviewShown},
        {"library over More", [&] { screen->moreButtonDidTap(); }, askReview, reviewShown},
        {"settings over the review", openReview, askSettings, settingsShown},
        {"library over the review", openReview, askReview, nullptr},
        {"settings over Settings", askSettings, askSettings, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.cover();
        advance(1);
        ui::ViewController* covering = screen->presentedViewController();
        ASSERT_NE(covering, nullptr);
        LogCapture logs;
        c.ask();
        advance(1);
        EXPECT_EQ(screen->presentedViewController(), covering);
        EXPECT_FALSE(logs.containsPart("already presenting"));

        screen->dismissViewController(false);
        advance(1);
        if (c.opensAfter) {
            EXPECT_TRUE(c.opensAfter());
            screen->dismissViewController(false);
            advance(1);
        }
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_FALSE(logs.containsPart("already presenting"));
    }
}

TEST_F(ZentrixViewControllerTest, TheSavingPanelSaysWhatItSavesHoldsTheControlsAndCancels)
{
    launchWithoutFrames();
    photos::PhotoLibrary::sharedPhotoLibrary().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
    const plist::Data jpeg = imageJPEGRepresentation(Image(BitmapContext({64, 48}).makeImage()), 0.9).value();
    PhotoAutoSaver& saver = screen->shooting().autoSaver();
    for (int i = 0; i < 3; ++i)
        saver.enqueue(
            PhotoManager::instance().addPhoto(jpeg, capturemetadata::metadata(1000 + i, std::nullopt)).value());
    saver.start();

    const ZentrixViewNib& nib = screen->nib();
    EXPECT_FALSE(nib.viewTSClone->isHidden());
    EXPECT_EQ(nib.lblTSTitle->text(), "Saving 3 Photos to Camera Roll");
    // The whole title is drawn, the largest counts too.
    for (const char* title : {"Saving 3000 Photos to Camera Roll", "Saving 3 Photos to Camera Roll"}) {
        nib.lblTSTitle->setText(title);
        EXPECT_LE(TextLayout::make(title, nib.lblTSTitle->drawnFont()).size.width, nib.lblTSTitle->bounds().width())
            << title;
    }
    EXPECT_EQ(nib.btnTSCancel->titleForState(ui::ControlState::Normal).value_or(""), "Cancel");
    // No control a person sees takes a touch while the save reads the run's photos: the shutter would start a
    // run and the library button open the review, where the photos could be erased before they are saved.
    const std::vector<std::pair<const char*, ui::View*>> held{
        {"btnStop", nib.btnStop.get()},
        {"captureButton", controls().captureButton().get()},
        {"libraryButton", controls().libraryButton().get()},
        {"settingsButton", controls().infoButton().get()},
        {"switchCameraButton", controls().switchCameraButton().get()},
        {"torchButton", controls().torchButton().get()},
        {"moreButton", nib.moreButton.get()}};
    for (const auto& [name, view] : held)
        EXPECT_FALSE(view->isUserInteractionEnabled()) << name;

    // Leaving the application takes the panel down; coming back to a save still running brings it back, with
    // its Cancel, rather than controls that wait for no reason shown.
    NotificationCenter::defaultCenter().post(ui::ApplicationWillResignActiveNotification);
    EXPECT_TRUE(nib.viewTSClone->isHidden());
    NotificationCenter::defaultCenter().post(ui::ApplicationDidBecomeActiveNotification);
    ASSERT_TRUE(saver.isSaving());
    EXPECT_FALSE(nib.viewTSClone->isHidden());

    ASSERT_TRUE(ui::EventInjector::tap(*nib.btnTSCancel).ok());
    EXPECT_TRUE(nib.viewTSClone->isHidden());
    for (const auto& [name, view] : held)
        EXPECT_TRUE(view->isUserInteractionEnabled()) << name;
    EXPECT_EQ(saver.queuedCount(), 0u);
    ASSERT_TRUE(waitFor([&] { return !saver.isSaving(); }));   // the save already handed over completes
}

TEST_F(ZentrixViewControllerTest, ThePointBoxesTurnWithThePhoneWhereTheyStandAndLeaveWithTheApplication)
{
    launchWithoutFrames();
    CapturePointBoxes& boxes = screen->manualControls().boxes();
    boxes.addExposureBox({120, 300});
    boxes.addFocusBox({260, 420});
    boxes.addWBBoxAtPoint({200, 560});
    const std::vector<std::shared_ptr<qxMovingButton>> out{boxes.btnFocus(), boxes.btnExposure(), boxes.btnWb()};
    auto onScreen = [](const ui::View& view) { return view.superview()->convertPointTo(view.center(), nullptr); };
    std::vector<Point> before;
    for (const auto& box : out)
        before.push_back(onScreen(*box));

    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(out[i]->accessibilityIdentifier());
        EXPECT_EQ(out[i]->superview(), screen->preview().mconHolder().get());
        EXPECT_NEAR(out[i]->transform().apply(Point{1, 0}).y, 1, 1e-9);   // +π/2, as the buttons
        EXPECT_NEAR(onScreen(*out[i]).x, before[i].x, 1e-9);
        EXPECT_NEAR(onScreen(*out[i]).y, before[i].y, 1e-9);
    }

    // A turned box is still dragged by a finger, and its place is stored as the screen's point.
    qxMovingButton& exposure = *boxes.btnExposure();
    const Rect bounds = exposure.bounds();
    const Point from{bounds.midX(), bounds.midY()}, to{from.x + 40, from.y + 30};
    const Point lift = exposure.convertPointTo(to, nullptr);
    ASSERT_TRUE(ui::EventInjector::drag(exposure, from, to).ok());
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsExposureX), int64_t(lift.x));
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsExposureY), int64_t(lift.y));

    app.resignActive();
    for (const auto& box : out)
        EXPECT_EQ(box->superview(), nullptr) << box->accessibilityIdentifier();
    EXPECT_FALSE(boxes.btnExposure() || boxes.btnFocus() || boxes.btnWb());
    EXPECT_FALSE(boxes.anyBoxOut());
}

TEST_F(ZentrixViewControllerTest, ABoxPartlyOffThePreviewStaysWhollyShownAndClosesWhateverTheTurn)
{
    launchWithoutFrames();
    CapturePointBoxes& boxes = screen->manualControls().boxes();
    // The 16:9 preview starts below the top bar and ends above the screen's foot: boxes brought out at its edges
    // stand partly beyond it. Left of the middle, no button lies over their close corner whatever the turn.
    const Rect preview = screen->preview().previewImage()->frame();
    ASSERT_GT(preview.y(), boxes.boxSize() / 2);
    const Point edges[] = {{60, preview.y() + 8}, {60, preview.maxY() - 8}};
    for (auto turn : {ui::DeviceOrientation::LandscapeLeft, ui::DeviceOrientation::LandscapeRight,
                      ui::DeviceOrientation::PortraitUpsideDown})
        for (const Point& edge : edges) {
            SCOPED_TRACE(testing::Message() << "turn " << int(turn) << " at " << edge.y);
            ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
            boxes.addWBBoxAtPoint(edge);
            ui::EventInjector::rotateDevice(turn);
            ASSERT_TRUE(boxes.btnWb());
            qxMovingButton& box = *boxes.btnWb();
            for (const ui::View* view = box.superview(); view; view = view->superview())
                if (view->clipsToBounds()) {
                    const Rect shown = box.convertRectTo(box.bounds(), view);
                    EXPECT_TRUE(view->bounds().contains(shown.origin)
                                && view->bounds().contains({shown.maxX() - 1e-6, shown.maxY() - 1e-6}))
                        << view->accessibilityIdentifier() << " cuts the box";
                }
            ASSERT_TRUE(ui::EventInjector::tap(box.closeButton()).ok());
            EXPECT_FALSE(boxes.btnWb());
        }
}

TEST_F(ZentrixViewControllerTest, BoxesMadeWhileThePhoneIsSidewaysStandAsThePhoneIsHeld)
{
    launchWithoutFrames();
    advance(3);   // the taps on the preview act once the manual panel is made
    CapturePointBoxes& boxes = screen->manualControls().boxes();
    auto expectTurned = [&](double quarterTurns) {
        const double angle = quarterTurns * std::numbers::pi / 2;
        for (const auto& box : {boxes.btnExposure(), boxes.btnFocus(), boxes.btnWb()}) {
            ASSERT_TRUE(box);
            SCOPED_TRACE(box->accessibilityIdentifier());
            EXPECT_FALSE(box->isHidden());
            const Point turned = box->transform().apply(Point{1, 0});
            EXPECT_NEAR(turned.x, std::cos(angle), 1e-9);
            EXPECT_NEAR(turned.y, std::sin(angle), 1e-9);
        }
    };

    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    const Point tap = screen->preview().previewImage()->frame().center();
    for (int i = 0; i < 3; ++i)
        ui::EventInjector::touchUp(ui::EventInjector::touchDown(tap));
    advance(1);
    ASSERT_TRUE(boxes.anyBoxOut());
    expectTurned(1);

    // Coming back to the application with the manual controls on brings the boxes out anew, as the phone is held.
    defaults().setBool(true, keys::manualControlsIsOn);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeRight);
    app.resignActive();
    app.becomeActive();
    expectTurned(-1);
}

TEST_F(ZentrixViewControllerTest, ARunHoldsTheSettingsAndMoreButtonsAndTheReviewButtonFollowsTheRun)
{
    launchWithoutFrames();
    const plist::Data jpeg = imageJPEGRepresentation(Image(BitmapContext({64, 48}).makeImage()), 0.9).value();
    ASSERT_TRUE(PhotoManager::instance().addPhoto(jpeg, capturemetadata::metadata(1000, std::nullopt)));
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setInteger(1, keys::timer);   // 3 s of count-down first
    const ZentrixViewNib& nib = screen->nib();
    ui::Button& settings = *controls().infoButton();

    struct Stage {
        const char* name;
        std::function<void()> enter;
        bool moreShown, buttonsEnabled;
        // The review button and the counter area before and after updateReviewPhotosButton.
        bool reviewBefore, reviewAfter;
    };
    const Stage stages[] = {
        {"idle", [] {}, true, true, false, true},
        {"count-down", [&] { screen->Stop(); }, false, true, true, true},   // left as it is
        {"run", [&] { advance(3); }, false, false, true, false},
        {"paused", [&] { screen->pauseRunForOtherScreen(); }, false, false, false, false},   // left as it is
        {"stopped",
         [&] {
             ASSERT_TRUE(screen->shooting().run().resumeAfterOtherScreen());
             screen->Stop();
         },
         true, true, false, true},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        stage.enter();
        EXPECT_EQ(!nib.moreButton->isHidden(), stage.moreShown);
        EXPECT_EQ(nib.moreButton->isEnabled(), stage.buttonsEnabled);
        EXPECT_EQ(settings.isEnabled(), stage.buttonsEnabled);
        nib.reviewsButton->setHidden(!stage.reviewBefore);
        nib.countContainer->setUserInteractionEnabled(stage.reviewBefore);
        screen->updateReviewPhotosButton();
        EXPECT_EQ(!nib.reviewsButton->isHidden(), stage.reviewAfter);
        EXPECT_EQ(nib.countContainer->isUserInteractionEnabled(), stage.reviewAfter);
        EXPECT_TRUE(nib.btnStop->isHidden());   // the shutter stands in its place
    }

    // The gear tapped during a run opens nothing over it.
    screen->Stop();
    advance(3);
    ASSERT_TRUE(screen->sessionRunning());
    (void)ui::EventInjector::tap(settings);
    advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(screen->sessionRunning());
    screen->Stop();

    screen->enableButtons(false);
    for (ui::View* view : {static_cast<ui::View*>(nib.reviewsButton.get()),
                           static_cast<ui::View*>(nib.moreButton.get()), static_cast<ui::View*>(&settings)})
        EXPECT_FALSE(view->isUserInteractionEnabled()) << view->accessibilityIdentifier();
    screen->enableButtons(true);
    EXPECT_TRUE(settings.isUserInteractionEnabled());
}

TEST_F(ZentrixViewControllerTest, TheOrientationOperationsFollowTheStoredOrientation)
{
    launchWithoutFrames();
    advance(3);   // the manual-controls panel is made a moment after the screen
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_NEAR(screen->getTransformForPreview().apply(Point{1, 0}).y, -1, 1e-9);   // −π/2
    screen->updateToCurrentOrientationAnimated(true);
    EXPECT_EQ(screen->session().stillPhotoOutput()->connectionWithMediaType(av::MediaType::Video)->videoOrientation(),
              av::VideoOrientation::LandscapeRight);
    screen->updateViewToTransform(AffineTransform::rotation(1), true);
    advance(0.4);   // nothing else turns: the controls stay as the turn left them
    EXPECT_NEAR(captureButtonAngle(), std::numbers::pi / 2, 1e-9);

    app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_NEAR(screen->applyCounterRotationTransform().apply(Point{1, 0}).y, -1, 1e-9);   // 3: −π/2
    app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_TRUE(screen->applyCounterRotationTransform().isIdentity());

    ui::View* panel = screen->view().viewWithTag(ManualControlsView::panelTag);
    ASSERT_TRUE(panel);
    screen->showActivityIndicator();
    panel->setCenter({10, 10});
    controls().spinner()->setCenter({20, 20});
    screen->didRotate(Notification{});
    const Rect bounds = screen->view().bounds();
    EXPECT_EQ(panel->center(), (Point{bounds.midX(), bounds.midY()}));
    EXPECT_EQ(controls().spinner()->center(), (Point{bounds.midX(), bounds.midY()}));
    screen->hideActivityIndictor();
}

TEST_F(ZentrixViewControllerTest, TheEndOfATurboJoinLeavesTheOldStopButtonOutOfSight)
{
    turbo = std::make_shared<FakeTurbo>(log);
    launchWithoutFrames();
    auto reports = std::make_shared<TurboRecorderReports>();
    reports->setHost(turbo->host);
    reports->captureManagerDidStartMergingVideos();
    reports->captureManagerDidFinishMergingVideos();
    reports->captureManagerDidCorrectFramesCount(30);
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(screen->nib().btnStop->isHidden());
    EXPECT_FALSE(controls().isActivityIndicatorAnimating());
    EXPECT_EQ(screen->shooting().run().iCount(), 30);   // the frames the recording kept
    EXPECT_EQ(controls().badgeLabel()->text(), "30");
}

// A Turbo take whose disk fills: the writer's failure stops the run at once, but the alert waits for the take's
// end, when the movie has been cut to its last whole fragment, and counts the frames the recorder says the take lost
// (the frames refused and those counted but not kept), no more and no fewer.
TEST_F(ZentrixViewControllerTest, ATurboTakeCutShortByAFullDiskTellsEveryFrameItLost)
{
    turbo = std::make_shared<FakeTurbo>(log);
    launchWithoutFrames();
    auto reports = std::make_shared<TurboRecorderReports>();
    reports->setHost(turbo->host);
    for (int i = 0; i < 9; ++i)
        reports->captureManagerDidCaptureOneImage();
    reports->captureManagerDidFailWriting(Error{"cannot write: File too large", EFBIG});
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty()) << "told before the take's end";

    reports->captureManagerDidCorrectFramesCount(4);
    reports->captureManagerDidLoseFrames(7);
    reports->captureManagerDidFinishRecordingAtPath("movie.mov");
    advance(1);
    const auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), storefailure::kDiskFullTitle);
    EXPECT_EQ(alerts[0]->message(),
              std::string(storefailure::kDiskFullMessage) + "\n\n" + storefailure::lostShotsText(7, 0));
    EXPECT_EQ(controls().badgeLabel()->text(), "4");

    // The join after it tells nothing more.
    reports->captureManagerDidFinishMergingVideos();
    advance(1);
    EXPECT_EQ(ui::AlertPanelView::visibleAlerts().size(), 1u);
}

TEST_F(ZentrixViewControllerTest, TheScreensAlertsComeOneAtATimeAndTheLowSpaceWarningEndsWithItsRun)
{
    launchWithoutFrames();
    auto titles = [] {
        std::vector<std::string> shown;
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            shown.push_back(alert->title());
        return shown;
    };
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    // Low on space at the first photo, and at the limit at the third: the run stops there.
    screen->alerts().showLowSpaceWarning();
    screen->alerts().showPhotosLimitAlert(false);
    EXPECT_EQ(titles(), std::vector<std::string>{"WARNING"});
    screen->Stop();
    advance(1);
    EXPECT_EQ(titles(), std::vector<std::string>{"Picture Limit Reached"});
    screen->alerts().showOKAlert("Disk Full", "Storage space on your device is full.");
    EXPECT_EQ(titles(), std::vector<std::string>{"Picture Limit Reached"});

    ASSERT_TRUE(ui::EventInjector::pressButton("Review").ok());
    advance(1);
    EXPECT_EQ(titles(), std::vector<std::string>{"Disk Full"});
    ASSERT_TRUE(ui::EventInjector::pressButton("OK").ok());
    advance(1);
    EXPECT_EQ(titles(), std::vector<std::string>{});
    EXPECT_EQ(presentedTop(), &review->view());

    // A warning asked for by a run that has ended by its turn is never shown, not even when another run is on
    // by then.
    dismissPresentedWithoutFrames();
    screen->alerts().showOKAlert("Disk Full", "Storage space on your device is full.");
    screen->Stop();
    screen->alerts().showLowSpaceWarning();
    screen->Stop();
    screen->Stop();
    ASSERT_TRUE(screen->sessionRunning());
    ASSERT_TRUE(ui::EventInjector::pressButton("OK").ok());
    advance(1);
    EXPECT_EQ(titles(), std::vector<std::string>{});
    screen->Stop();
}

}
