#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/VisualEffectView.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/CaptureTorch.h"
#include "src/Classes/Capture/ZentrixViewNib.h"
#include "src/Classes/Keys.h"
#include "tests/support/ViewOnScreen.h"

#include <fstream>
#include <string>
#include <vector>

namespace cameraswitchtests {

namespace {

// The camera controls over a simulated phone's cameras (no running session), with the rest of the screen
// recorded.
class CameraSwitchTest : public CaptureScreenTest {
protected:
    CaptureState state;
    std::shared_ptr<CaptureSessionManager> session;
    std::unique_ptr<CaptureControls> controls;
    std::shared_ptr<ui::Window> window;
    ZentrixViewNib nib;
    std::unique_ptr<CaptureTorch> torch;
    std::shared_ptr<CameraSwitch> cameras;
    std::vector<std::string> calls;
    bool takingPhoto = false;
    bool runActive = false;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        start("iPhone15,2");
    }

    void TearDown() override
    {
        cameras.reset();
        torch.reset();
        controls.reset();
        window.reset();
        dispatch::RunLoop::main().drain();
        CaptureScreenTest::TearDown();
    }

    void start(const std::string& phone, bool raw = false)
    {
        usePhone(phone);
        state.currentDevice = phone;
        state.isTeleOrUltrawideLensPresent = true;
        session = std::make_shared<CaptureSessionManager>(state, std::weak_ptr<CaptureSessionDelegate>(), nullptr);
        defaults().setBool(raw, keys::isRawPhotosOn);
        session->setCaptureMode();
        session->setBackCameraAvailable(true);
        session->setUsesBackCamera(true);
        session->setupCaptureDeviceAndInput();
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        nib = ZentrixViewNib::build(window->bounds());
        window->addSubview(nib.view);
        controls = std::make_unique<CaptureControls>(CaptureControls::Actions{});
        controls->createControls(*nib.view);
        torch = std::make_unique<CaptureTorch>(*session, *controls, state,
                                               CaptureTorch::Views{nib.torchFlashButtonsView, nib.vholder});
        torch->initializeFrontFlashView();
        cameras = CameraSwitch::create(*session, *controls, host());
        cameras->setupBlurEffectView(*nib.view, *nib.vholder);
    }

    CameraSwitch::Host host()
    {
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        return CameraSwitch::Host{
            .takingPhoto = [this] { return takingPhoto; },
            .runActive = [this] { return runActive; },
            .stopRun =
                [this] {
                    calls.push_back("stopRun");
                    runActive = false;
                },
            .canStartCapture = [] { return true; },
            .startCapturingPhotos =
                [this] {
                    calls.push_back("startCapturingPhotos");
                    runActive = true;
                },
            .fastLoop = record("fastLoop"),
            .switchTorch =
                [this](bool on) {
                    calls.push_back(on ? "torchOn" : "torchOff");
                    torch->switchTorch(on);
                },
            .showManualControls = record("showManualControls"),
            .hideManualControls = record("hideManualControls"),
            .setupCameraOrientation = record("setupCameraOrientation"),
            .flipTransition =
                [this](std::function<void()> changes) {
                    calls.push_back("flip");
                    changes();
                },
            .showOKAlert = [this](const char* title, const char*) { calls.push_back(std::string("alert:") + title); },
            .teleOrUltrawideLensPresent = [] { return true; },
            .sessionRestarted = [] {},
        };
    }

    // A whole switch: the request, the transition, the second stage.
    void switchCamera()
    {
        cameras->camSwitchPost();
        advance(CameraSwitch::runningSwitchDelay);
        advance(CameraSwitch::stageDelay);
    }

    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
    std::string lensTitle() const
    {
        return controls->teleWideButton()->titleForState(ui::ControlState::Normal).value_or("");
    }
    av::DeviceType cameraType() const { return session->currentCaptureDevice()->deviceType(); }
};

}

TEST_F(CameraSwitchTest, ASwitchAskedForDuringAShotWaitsForTheNextShotAndASecondRequestIsDropped)
{
    takingPhoto = true;
    cameras->camSwitchPost();
    EXPECT_TRUE(cameras->switchingCamFlag());
    EXPECT_FALSE(cameras->switchingCam());
    advance(1);
    EXPECT_EQ(count("flip"), 0);

    takingPhoto = false;   // the next shot request sends the switch again
    cameras->camSwitchPost();
    cameras->camSwitchPost();
    EXPECT_TRUE(cameras->switchingCam());
    advance(0);
    EXPECT_EQ(count("flip"), 1);
    EXPECT_FALSE(session->flags().isBackCamera);
    EXPECT_EQ(session->flags().cpos, 1);
    EXPECT_EQ(count("hideManualControls"), 1);
    EXPECT_DOUBLE_EQ(cameras->blurEffectView()->alpha(), 1);

    advance(CameraSwitch::stageDelay);
    EXPECT_EQ(session->currentCaptureDevice()->position(), av::DevicePosition::Front);
    EXPECT_FALSE(cameras->switchingCam());
    EXPECT_FALSE(cameras->switchingCamFlag());
    EXPECT_TRUE(controls->teleWideButton()->isHidden());
    ASSERT_TRUE(waitFor([&] { return cameras->blurEffectView()->alpha() == 0; }));

    switchCamera();
    EXPECT_TRUE(session->flags().isBackCamera);
    EXPECT_EQ(session->flags().cpos, 0);
    EXPECT_FALSE(controls->teleWideButton()->isHidden());
}

TEST_F(CameraSwitchTest, ATorchLitRunStopsForTheSwitchAndStartsAgainAfterIt)
{
    struct Case {
        int64_t flashState;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {CameraSwitch::flashStateStoppingRun,
         {"stopRun", "flip", "hideManualControls", "startCapturingPhotos", "setupCameraOrientation", "fastLoop"}},
        {0, {"flip", "hideManualControls", "setupCameraOrientation", "fastLoop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flashState);
        calls.clear();
        runActive = true;
        session->setFlashState(c.flashState);
        cameras->camSwitchPost();
        advance(CameraSwitch::runningSwitchDelay / 2);   // a running run waits a little before the flip
        EXPECT_EQ(count("flip"), 0);
        advance(CameraSwitch::runningSwitchDelay / 2 + CameraSwitch::stageDelay);
        EXPECT_EQ(calls, c.expected);
        EXPECT_FALSE(cameras->forceSessionStop());
    }
}

TEST_F(CameraSwitchTest, TheFrontCameraTakesRawAt12MegapixelsWithoutTouchingTheStoredResolution)
{
    defaults().setInteger(4, keys::resolutionScale);
    start("iPhone15,2", true);
    ASSERT_EQ(session->flags().currentCaptureMode, CaptureSessionFlags::modeRAW);

    switchCamera();
    EXPECT_EQ(count("alert:RAW Mode"), 1);
    EXPECT_TRUE(cameras->needToSwitchRawToFullAfterCamSwitch());
    EXPECT_EQ(session->resolutionScale(), 3);
    EXPECT_EQ(session->getDimensionFromResolution(), 4032);
    EXPECT_EQ(defaults().integerForKey(keys::resolutionScale), 4);   // lost for good if the app ended here

    switchCamera();
    EXPECT_EQ(session->resolutionScale(), 4);
    EXPECT_FALSE(cameras->needToSwitchRawToFullAfterCamSwitch());
    switchCamera();
    EXPECT_EQ(count("alert:RAW Mode"), 2);   // once per switch to the front

    // Outside RAW mode the front camera keeps the setting.
    calls.clear();
    start("iPhone15,2", false);
    switchCamera();
    EXPECT_EQ(count("alert:RAW Mode"), 0);
    EXPECT_EQ(session->resolutionScale(), 4);
}

// Each press of the lens button, round every lens and back to the wide-angle camera: the title it shows and the zoom
// of the camera in use agree, so "1x" after a round trip shoots at 1x, not at the 2x the first press left.
TEST_F(CameraSwitchTest, TheLensButtonZoomsTheWideCameraOrStepsThroughThePhonesCameras)
{
    using Step = std::pair<std::string, double>;   // the title, the zoom of the camera in use
    struct Case {
        const char* phone;
        std::vector<Step> steps;   // after each press
    };
    const Case cases[] = {
        // One camera, no triple: digital 2x, then the same camera again.
        {"iPhone10,1", {{"2x", 2}, {"1x", 1}, {"2x", 2}, {"1x", 1}}},
        // Wide and telephoto without a triple camera.
        {"iPhone10,2", {{"2x", 2}, {"1x", 1}, {"1x", 1}}},
        // Triple with a 2x telephoto: no digital step.
        {"iPhone13,3", {{"2x", 1}, {"0.5x", 1}, {"1x", 1}}},
        // Triple with 3x: digital 2x first.
        {"iPhone15,2", {{"2x", 2}, {"3x", 1}, {"0.5x", 1}, {"1x", 1}, {"2x", 2}}},
        {"iPhone16,1", {{"2x", 2}, {"3x", 1}, {"0.5x", 1}, {"1x", 1}}},
        // Wide and ultra-wide, no triple.
        {"iPad13,8", {{"2x", 2}, {"0.5x", 1}, {"1x", 1}, {"2x", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        start(c.phone);
        std::vector<Step> steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            cameras->teleWideButtonPressed();
            advance(2 * CameraSwitch::stageDelay);
            steps.emplace_back(lensTitle(), session->currentCaptureDevice()->videoZoomFactor());
        }
        EXPECT_EQ(steps, c.steps);
    }
}

// Presses in quick succession, each before the step of the one before is over: a press during a step is refused, so
// the presses take one step and no more, and going round the lenses after them, the title says the zoom of the
// camera in use, and no camera left behind keeps a zoom ("1x" over a wide camera at 2x).
TEST_F(CameraSwitchTest, PressesDuringALensStepAreRefusedAndNoCameraLeftBehindStaysZoomed)
{
    struct Case {
        const char* phone;
        int presses;
        std::string settled;   // the title once the presses' steps are over
    };
    const Case cases[] = {
        {"iPhone15,2", 3, "3x"}, {"iPhone15,2", 5, "3x"}, {"iPhone17,1", 3, "5x"},
        {"iPad13,8", 3, "0.5x"}, {"iPhone10,1", 2, "1x"}, {"iPhone13,3", 3, "2x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + ", " + std::to_string(c.presses) + " presses");
        start(c.phone);
        const auto& cameras = session->availableDevices();
        auto titleTellsTheZoom = [&] {
            for (const auto& camera : cameras) {
                const bool inUse = camera == session->currentCaptureDevice();
                const bool zoomed =
                    inUse && lensTitle() == "2x" && cameraType() == av::DeviceType::BuiltInWideAngleCamera;
                EXPECT_EQ(camera->videoZoomFactor(), zoomed ? 2 : 1) << camera->localizedName();
            }
        };
        for (int press = 0; press < c.presses; ++press)
            this->cameras->teleWideButtonPressed();
        advance(2 * CameraSwitch::stageDelay);
        EXPECT_EQ(lensTitle(), c.settled);
        titleTellsTheZoom();
        for (size_t press = 0; press <= cameras.size(); ++press) {
            this->cameras->teleWideButtonPressed();
            advance(2 * CameraSwitch::stageDelay);
            titleTellsTheZoom();
        }
    }
}

// The torch always on goes with the lens: the camera a step takes is lit, as the button says, and the one it left is
// not.
TEST_F(CameraSwitchTest, ALensStepWithTheTorchAlwaysOnLightsTheNewLens)
{
    for (const char* phone : {"iPhone15,2", "iPad13,8"}) {
        SCOPED_TRACE(phone);
        start(phone);
        controls->setTorchState(TorchState::FlashOn);
        torch->torchButtonTapped();
        for (size_t press = 0; press <= session->availableDevices().size(); ++press) {
            cameras->teleWideButtonPressed();
            advance(2 * CameraSwitch::stageDelay);
            for (const auto& camera : session->availableDevices())
                EXPECT_EQ(camera->torchMode() == av::TorchMode::On, camera == session->currentCaptureDevice())
                    << camera->localizedName() << " after press " << press + 1;
            EXPECT_TRUE(controls->isTorchOn());
        }
    }
}

TEST_F(CameraSwitchTest, TheDigitalZoomRampsTheWideCameraAndAFailedLockChangesNothing)
{
    auto wide = session->currentCaptureDevice();
    ASSERT_EQ(wide->deviceType(), av::DeviceType::BuiltInWideAngleCamera);
    wide->simulateLockFailure(Error{"busy"});
    cameras->teleWideButtonPressed();
    EXPECT_FALSE(controls->isInDigital2x());
    EXPECT_DOUBLE_EQ(wide->videoZoomFactor(), 1);

    wide->simulateLockFailure(std::nullopt);
    cameras->teleWideButtonPressed();
    EXPECT_TRUE(controls->isInDigital2x());
    advance(1);
    EXPECT_DOUBLE_EQ(wide->videoZoomFactor(), 2);

    // A press that cannot take the camera back to 1x changes nothing either: the title still says what it shoots.
    wide->simulateLockFailure(Error{"busy"});
    cameras->teleWideButtonPressed();
    advance(2 * CameraSwitch::stageDelay);
    EXPECT_TRUE(controls->isInDigital2x());
    EXPECT_EQ(session->currentCaptureDevice(), wide);
    EXPECT_EQ(lensTitle(), "2x");
    EXPECT_DOUBLE_EQ(wide->videoZoomFactor(), 2);
    wide->simulateLockFailure(std::nullopt);

    // A switch to the front camera leaves the digital step: back again, the wide-angle camera shoots at 1x.
    switchCamera();
    EXPECT_FALSE(controls->isInDigital2x());
    EXPECT_DOUBLE_EQ(wide->videoZoomFactor(), 1);
    switchCamera();
    EXPECT_EQ(session->currentCaptureDevice(), wide);
    EXPECT_EQ(lensTitle(), "1x");
}

TEST_F(CameraSwitchTest, TheTorchButtonCyclesFlashModesAndTheTorch)
{
    struct Step {
        TorchState state;
        av::FlashMode flash;
        av::TorchMode torch;
    };
    const Step steps[] = {
        {TorchState::FlashAuto, av::FlashMode::Auto, av::TorchMode::Off},
        {TorchState::FlashOn, av::FlashMode::On, av::TorchMode::Off},
        {TorchState::Light, av::FlashMode::Off, av::TorchMode::On},
        {TorchState::FlashOff, av::FlashMode::Off, av::TorchMode::Off},
    };
    auto camera = session->currentCaptureDevice();
    for (const Step& step : steps) {
        SCOPED_TRACE(int64_t(step.state));
        torch->torchButtonTapped();
        EXPECT_EQ(controls->torchState(), step.state);
        EXPECT_EQ(camera->flashMode(), step.flash);
        EXPECT_EQ(camera->torchMode(), step.torch);
        EXPECT_EQ(controls->isTorchOn(), step.torch == av::TorchMode::On);
        EXPECT_TRUE(nib.torchFlashButtonsView->isHidden());
    }

    // A camera that cannot be locked keeps its torch, and the screen does not think it is on.
    camera->simulateLockFailure(Error{"busy"});
    torch->switchTorch(true);
    EXPECT_EQ(camera->torchMode(), av::TorchMode::Off);
    EXPECT_FALSE(controls->isTorchOn());
}

TEST_F(CameraSwitchTest, TheFrontCameraLightsTheScreenInsteadOfATorchAndRestoresItsBrightness)
{
    state.actualDeviceBrightness = 0.4f;
    ui::Screen::main().setBrightness(0.4);
    switchCamera();
    ASSERT_FALSE(session->currentCaptureDevice()->hasTorch());

    controls->setTorchState(TorchState::FlashOn);
    torch->torchButtonTapped();   // 3: the torch always on
    EXPECT_TRUE(controls->isTorchOn());
    EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 1.0);
    EXPECT_EQ(torch->frontFlashView()->superview(), nib.vholder.get());

    torch->torchButtonTapped();   // 0
    EXPECT_FALSE(controls->isTorchOn());
    EXPECT_NEAR(ui::Screen::main().brightness(), 0.4, 1e-6);
    EXPECT_EQ(torch->frontFlashView()->superview(), nullptr);
}

// The white view of torch state 3 on the front camera, then each choice of the torch and flash panel: it stays only
// for torch state 3, and goes with the switch to the back camera whatever was chosen, where no turn of the torch button
// brings it back. While it shows, the holder's controls (More) stand in front of it.
TEST_F(CameraSwitchTest, TheWhiteFrontFlashViewStaysOnlyWhileTorchState3OnTheFrontCameraAsksForIt)
{
    struct Case {
        const char* choice;
        bool lit;
    };
    const Case cases[] = {{"torchPanelOff", false},  {"torchPanelAuto", false},       {"torchPanelOn", false},
                          {"torchPanelTorch", true}, {"torchPanelTurboTorch", false}, {"torchPanelTurboAuto", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        start("iPhone15,2");
        torch->buildTorchFlashPanel(*controls->torchButton());
        window->makeKeyAndVisible();
        state.actualDeviceBrightness = 0.4f;
        ui::Screen::main().setBrightness(0.4);
        switchCamera();
        controls->setTorchState(TorchState::FlashOn);
        torch->torchButtonTapped();   // 3: the white view at full brightness
        const auto& white = torch->frontFlashView();
        ASSERT_EQ(white->superview(), nib.vholder.get());
        const auto& holder = nib.vholder->subviews();
        const auto place = [&](const ui::View* view) {
            return std::find_if(holder.begin(), holder.end(), [&](auto& v) { return v.get() == view; });
        };
        EXPECT_LT(place(white.get()), place(nib.moreButton.get()));
        ASSERT_TRUE(waitFor([&] { return cameras->blurEffectView()->alpha() == 0; }));
        EXPECT_TRUE(viewInReach("moreButton"));

        torch->showTorchFlashPanel();
        auto* choice = dynamic_cast<ui::Button*>(ui::EventInjector::findView(c.choice));
        ASSERT_NE(choice, nullptr);
        choice->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(white->superview() != nullptr, c.lit);
        EXPECT_NEAR(ui::Screen::main().brightness(), c.lit ? 1.0 : 0.4, 1e-6);

        switchCamera();
        EXPECT_EQ(white->superview(), nullptr);
        EXPECT_NEAR(ui::Screen::main().brightness(), 0.4, 1e-6);
        for (int tap = 0; tap < 4; ++tap) {
            torch->torchButtonTapped();
            EXPECT_EQ(white->superview(), nullptr) << "torch state " << int64_t(controls->torchState());
        }
    }
}

TEST_F(CameraSwitchTest, TheTorchPictureFollowsTheStoredStateAfterASessionBuild)
{
    torch->torchButtonTapped();
    torch->torchButtonTapped();   // 2, not stored
    session->setFlashState(0);
    torch->updateTorchButton();
    EXPECT_EQ(controls->torchState(), TorchState::FlashOff);
    auto pixels = [](const Image& image) { return image.bitmap().value()->pixels; };
    EXPECT_EQ(pixels(controls->torchButton()->imageForState(ui::ControlState::Normal)),
              pixels(ui::systemSymbolImage("bolt.slash.fill", 15)));

    torch->torchFlashViewAction(1);
    EXPECT_EQ(defaults().integerForKey(keys::flashState), 1);
    torch->updateTorchButton();
    EXPECT_EQ(controls->torchState(), TorchState::FlashAuto);
}

// The torch and flash panel: a person's choice is stored as the torch state; the Turbo automatic torch is the
// choice at which a camera switch stops a running run, and the torch choice lights the torch.
TEST_F(CameraSwitchTest, TheTorchPanelStoresAChoiceThatTheSwitchAndTheTorchFollow)
{
    torch->buildTorchFlashPanel(*controls->torchButton());
    window->makeKeyAndVisible();
    EXPECT_TRUE(nib.torchFlashButtonsView->isHidden());
    torch->showTorchFlashPanel();
    ASSERT_FALSE(nib.torchFlashButtonsView->isHidden());
    ASSERT_TRUE(tapView("torchPanelTurboAuto"));
    EXPECT_TRUE(nib.torchFlashButtonsView->isHidden());
    EXPECT_EQ(defaults().integerForKey(keys::flashState), CaptureTorch::turboTorchAutomatic);
    EXPECT_EQ(session->flags().flashState, CameraSwitch::flashStateStoppingRun);
    runActive = true;
    switchCamera();
    EXPECT_EQ(count("stopRun"), 1);
    EXPECT_EQ(count("startCapturingPhotos"), 1);
    switchCamera();   // back to the camera with the torch

    // The controls here are not laid out and sit where the panel is: the press goes to the button itself.
    torch->showTorchFlashPanel();
    auto* lightButton = dynamic_cast<ui::Button*>(ui::EventInjector::findView("torchPanelTorch"));
    ASSERT_NE(lightButton, nullptr);
    lightButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(defaults().integerForKey(keys::flashState), 3);
    EXPECT_EQ(controls->torchState(), TorchState::Light);
    EXPECT_EQ(session->currentCaptureDevice()->torchMode(), av::TorchMode::On);
}

// A person's torch tap, lens presses and camera switches each reach the analytics with what was chosen; the
// lens title drawn again for the camera switched to says its lens as well.
TEST_F(CameraSwitchTest, TorchLensAndCameraChoicesAreReportedToTheAnalytics)
{
    const auto configuration = home() / "AnalyticsService.plist";
    ASSERT_TRUE(
        plist::writeFile(configuration, plist::Dict{{"EVENTS_FILE", "Library/events.jsonl"}}, plist::Format::Xml));
    ASSERT_TRUE(Analytics::shared().configure(configuration));
    torch->torchButtonTapped();
    for (int press = 0; press < 3; ++press) {   // digital 2x, the telephoto, the ultra-wide
        cameras->teleWideButtonPressed();
        advance(2 * CameraSwitch::stageDelay);
    }
    switchCamera();
    switchCamera();
    std::ifstream in(home() / "Library/events.jsonl");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        const size_t from = line.find(R"("event":)");
        const size_t to = line.find(R"(,"time":)");
        events.push_back(from == std::string::npos || to == std::string::npos ? line : line.substr(from, to - from));
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  R"("event":"flash_changed","parameters":{"torch_state":"Auto"})",
                  R"("event":"lens_changed","parameters":{"lens_selected":"Wide"})",
                  R"("event":"lens_changed","parameters":{"lens_selected":"Telephoto"})",
                  R"("event":"lens_changed","parameters":{"lens_selected":"UltraWide"})",
                  R"("event":"camera_flipped","parameters":{"camera_mode":"ToFront"})",
                  R"("event":"lens_changed","parameters":{"lens_selected":"Wide"})",
                  R"("event":"camera_flipped","parameters":{"camera_mode":"ToBack"})",
                  R"("event":"lens_changed","parameters":{"lens_selected":"Wide"})",
              }));
}

}
