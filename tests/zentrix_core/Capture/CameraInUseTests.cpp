#include "tests/zentrix_core/Capture/CaptureScreenDoubles.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"
#include "tests/zentrix_core/Capture/LaunchedCaptureScreen.h"

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/views/VisualEffectView.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Session/CaptureTorch.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Keys.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/ManualControlsView.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/ViewOnScreen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

namespace camerainusetests {

namespace {

// The ways back to the camera a person takes, each from a camera set up by hand: a lens other than the first, the
// torch always on and an ISO set in the manual panel. Quick presses: three presses of the lens button from the first
// lens, each before the step of the one before is over.
enum class Way { Review, Settings, Background, Switch, LensStep, QuickPresses };

std::string wayName(Way way)
{
    const char* names[] = {"Review", "Settings", "Background", "Switch", "LensStep", "QuickPresses"};
    return names[int(way)];
}

// The whole capture screen over a simulated phone, launched as the application launches it.
class CameraInUseTest : public LaunchedCaptureScreenTest {
protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        // The smallest photos keep the simulated camera's frames cheap.
        defaults().setInteger(1, keys::resolutionChanged);
        defaults().setInteger(0, keys::resolutionScale);
        defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    }

    void TearDown() override
    {
        endApplication();
        dispatch::RunLoop::main().advance(1);
        CaptureScreenTest::TearDown();
    }

    void launch(const std::string& phone)
    {
        usePhone(phone);
        ASSERT_TRUE(startApplication([this] {
            CaptureNeighbours neighbours;
            neighbours.makeReviewScreen = [this](const std::string&) {
                return std::make_shared<RecordingReviewScreen>(log);
            };
            neighbours.makeSettingsScreen = [this](const std::string&) {
                return std::make_shared<RecordingSettingsScreen>(log);
            };
            return neighbours;
        }));
        ASSERT_TRUE(cameraShows());
    }

    // The camera runs on the screen the person sees, nothing changing it or asked of it from outside, and no blur
    // over it.
    bool cameraShows()
    {
        return runClockUntil([&] {
            const auto& blur = screen ? screen->cameraSwitch().blurEffectView() : nullptr;
            return screen && screen->isVisible() && screen->isCaptureSessionRunning()
                && !screen->cameraSwitch().switchingCam() && screen->presentedViewController() == nullptr
                && !screen->outsideRequests().anythingAsked() && (!blur || blur->alpha() == 0);
        });
    }

    CaptureControls& controls() { return screen->controls(); }
    CaptureSessionManager& session() { return screen->session(); }
    // The camera the session shoots with: its camera input's.
    std::shared_ptr<av::CaptureDevice> shootingCamera() { return session().currentDeviceInput()->device(); }
    std::string lensTitle()
    {
        return controls().teleWideButton()->titleForState(ui::ControlState::Normal).value_or("");
    }
    bool lensButtonShown() { return !controls().teleWideButton()->isHidden(); }

    // The lens button and the step it starts, let to end.
    void pressLens()
    {
        ASSERT_TRUE(tapView("teleWideButton"));
        advance(1);
    }

    // The lens button until the list's first camera shoots again.
    void roundToFirstLens()
    {
        const auto first = session().availableDevices().front();
        for (size_t press = 0; press < session().availableDevices().size() && shootingCamera() != first; ++press)
            pressLens();
    }

    // Presses in quick succession, before the step of the first is over (where the blur over the preview leaves the
    // button in reach), then let to end.
    void pressLensQuickly(int presses)
    {
        for (int press = 0; press < presses; ++press)
            controls().teleWideButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        advance(1);
    }

    // The camera as a person sets it up: the lens button until another camera than the first shoots (the digital 2x
    // on a phone of one back camera), the torch always on, and the ISO set in the manual panel.
    void setUpByHand()
    {
        if (lensButtonShown()) {
            const auto first = session().availableDevices().front();
            pressLens();
            const size_t cameras = session().availableDevices().size();
            for (size_t press = 0; cameras > 1 && press < cameras && shootingCamera() == first; ++press)
                pressLens();
        }
        for (int tap = 0; tap < 3; ++tap)
            ASSERT_TRUE(tapView("torchButton"));
        ASSERT_EQ(controls().torchState(), TorchState::Light);
        if (!setsISO())
            return;
        setISO(0.6);
        ASSERT_EQ(controls().manualControlState(), 1u);
    }

    // The camera in use takes an ISO of the panel's.
    bool setsISO() { return shootingCamera()->isExposureModeSupported(av::ExposureMode::Custom); }

    ManualControlsView& panel() { return *screen->manualControls().panel(); }

    // The panel's ISO slider moved to that share of its range, the panel shown first.
    void setISO(double share)
    {
        if (panel().isHidden()) {
            ASSERT_TRUE(tapView("manualControlButton"));
        }
        ASSERT_FALSE(panel().isHidden());
        ui::Slider& slider = panel().slider(ManualControlsView::ISO);
        slider.setValue(std::round(slider.minimumValue() + share * (slider.maximumValue() - slider.minimumValue())));
        slider.sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    }

    void goBackBy(Way way)
    {
        switch (way) {
        case Way::Review:
            screen->openReviewController();
            advance(1);
            ASSERT_NE(screen->presentedViewController(), nullptr);
            screen->dismissViewController(true);
            break;
        case Way::Settings:
            ASSERT_TRUE(tapView("settingsButton"));
            advance(1);
            ASSERT_NE(screen->presentedViewController(), nullptr);
            screen->setCaptureSessionNeedsRefresh(true);   // as Settings does as it closes
            screen->dismissViewController(true);
            break;
        case Way::Background:
            app.sendToBackground();
            app.returnToForeground();
            break;
        case Way::Switch:
            for (int side = 0; side < 2; ++side) {
                ASSERT_TRUE(tapView("switchCameraButton"));
                ASSERT_TRUE(cameraShows());
            }
            break;
        case Way::LensStep: pressLens(); break;
        case Way::QuickPresses:
            // From the first lens, where the first press zooms, and round the lenses back to it, where a digital
            // 2x the presses left would show.
            roundToFirstLens();
            pressLensQuickly(3);
            roundToFirstLens();
            break;
        }
        ASSERT_TRUE(cameraShows());
    }

    // What the lens button, the torch button and the manual button say is what the camera shooting the next photo
    // is: its lens and zoom, its torch (on the front camera the white screen), its own ISO or the automatic one.
    void expectControlsTellTheCameraInUse()
    {
        const std::shared_ptr<av::CaptureDevice> shooting = shootingCamera();
        ASSERT_TRUE(shooting);
        EXPECT_EQ(session().currentCaptureDevice(), shooting);
        if (lensButtonShown()) {
            std::string title;
            switch (shooting->deviceType()) {
            case av::DeviceType::BuiltInUltraWideCamera: title = "0.5x"; break;
            case av::DeviceType::BuiltInTelephotoCamera: {
                char zoom[16];
                std::snprintf(zoom, sizeof zoom, "%gx", CaptureControls::getMaxOpticalZoom());
                title = zoom;
                break;
            }
            default: title = shooting->videoZoomFactor() == 2 ? "2x" : "1x";
            }
            EXPECT_EQ(lensTitle(), title);
        }
        if (shooting->deviceType() != av::DeviceType::BuiltInWideAngleCamera || lensTitle() != "2x") {
            EXPECT_EQ(shooting->videoZoomFactor(), 1);
        }

        const bool lit = controls().torchState() == TorchState::Light;
        const bool whiteScreen = screen->torch().frontFlashView()->superview() != nullptr;
        if (shooting->hasTorch()) {
            EXPECT_EQ(shooting->torchMode() == av::TorchMode::On, lit);
            EXPECT_FALSE(whiteScreen);
        } else {
            EXPECT_EQ(whiteScreen, lit);
        }
        EXPECT_EQ(controls().manualControlState() != 0, shooting->exposureMode() == av::ExposureMode::Custom);
    }

    // A photo taken now: its lens and ISO as its EXIF says.
    struct Taken {
        double focalLength = 0;
        long iso = 0;
    };
    Taken takePhoto()
    {
        const size_t before = PhotoManager::instance().allPhotos().size();
        screen->Stop();
        EXPECT_TRUE(runClockUntil(
            [&] { return screen->shooting().isIdle() && PhotoManager::instance().allPhotos().size() == before + 1; }));
        const auto photos = PhotoManager::instance().allPhotos();
        if (photos.size() != before + 1)
            return {};
        const std::optional<plist::Data> data = photos.back()->photoFullData();
        Result<plist::Dict> properties = data ? copyImageProperties(*data) : Result<plist::Dict>(Error{"no photo"});
        if (!properties)
            return {};
        const plist::Value exif = plist::Value(*properties)[ImageProperty::ExifDictionary];
        const plist::Array* isos = exif[ImageProperty::ExifISOSpeedRatings].arrayPtr();
        return {exif[ImageProperty::ExifFocalLength].numberOr(0),
                isos && !isos->empty() ? std::lround(isos->front().numberOr(0)) : 0};
    }
};

}

// The 48MP Mode shortcut taken on another lens than the main camera shoots 48 MP: the set-up it asks for takes the
// main camera, as the lens button then says.
TEST_F(CameraInUseTest, The48MPShortcutTakenOnAnotherLensShootsOnTheMainCamera)
{
    launch("iPhone16,1");
    pressLens();
    pressLens();
    ASSERT_EQ(shootingCamera()->deviceType(), av::DeviceType::BuiltInTelephotoCamera);
    ASSERT_TRUE(app.openURLFromSystem("zentrix://open48MP"));
    ASSERT_TRUE(cameraShows());
    EXPECT_EQ(shootingCamera(), session().availableDevices().front());
    EXPECT_EQ(lensTitle(), "1x");
    EXPECT_EQ(session().stillPhotoOutput()->maxPhotoDimensions(), (av::Dimensions{8064, 6048}));
}

// A phone of the catalogue and a way back.
class CameraInUseWays : public CameraInUseTest, public testing::WithParamInterface<std::tuple<const char*, Way>> {};

// On each phone of the catalogue, after each way back to the camera, the controls tell the camera that shoots: the
// lens button its lens and zoom, the torch button its torch or the white screen, the manual button and panel its
// exposure; the ISO the panel then sets is the photo's, and the photo is the lens's.
TEST_P(CameraInUseWays, TheControlsTellAndDriveTheCameraThatShoots)
{
    const auto [phone, way] = GetParam();
    launch(phone);
    if ((way == Way::Switch && controls().switchCameraButton()->isHidden())
        || ((way == Way::LensStep || way == Way::QuickPresses) && !lensButtonShown()))
        GTEST_SKIP() << "the phone has no such control";
    setUpByHand();
    const std::shared_ptr<av::CaptureDevice> chosen = shootingCamera();
    const std::string title = lensTitle();
    goBackBy(way);
    expectControlsTellTheCameraInUse();
    // Another screen or the background leaves the lens a person chose as it was.
    if (way == Way::Review || way == Way::Settings || way == Way::Background) {
        EXPECT_EQ(shootingCamera(), chosen);
        EXPECT_EQ(lensTitle(), title);
    }

    if (setsISO())
        setISO(0.3);
    const std::shared_ptr<av::CaptureDevice> shooting = shootingCamera();
    const long iso = std::lround(shooting->ISO());
    if (setsISO()) {
        EXPECT_EQ(std::lround(panel().slider(ManualControlsView::ISO).value()), iso);
    }
    const Taken photo = takePhoto();
    EXPECT_NEAR(photo.focalLength, shooting->description().focalLength, 1e-3);
    EXPECT_EQ(photo.iso, iso);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CameraInUseWays,
                         testing::Combine(testing::Values("iPhone15,2", "iPhone17,1", "iPad13,8", "iPhone4,1",
                                                          "FrontOnly1,1"),
                                          testing::Values(Way::Review, Way::Settings, Way::Background, Way::Switch,
                                                          Way::LensStep, Way::QuickPresses)),
                         [](const testing::TestParamInfo<std::tuple<const char*, Way>>& info) {
                             std::string phone = std::get<0>(info.param);
                             std::erase(phone, ',');
                             return phone + "_" + wayName(std::get<1>(info.param));
                         });

}
