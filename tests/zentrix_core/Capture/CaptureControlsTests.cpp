/*
 * Tests CaptureControls on its own rather than inside the launched capture screen: a 393 by 852
 * window holds the controls, and the only action wired counts the calls of stop. Each test drives
 * one part of the controls against the simulated phone and photo store: the badge and library
 * button, the thumbnail read from the store, the shutter's gestures and animations, the activity
 * indicator, hiding of the controls and the grid, and the lens title with its optical zoom.
 * Animations and background reads are settled by advancing the clock by thumbnailAppearDuration or
 * by waiting, and only then are the views checked.
 */
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/LayoutConstraint.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/TestImages.h"

namespace capturecontrolstests {

namespace {

class CaptureControlsTest : public CaptureScreenTest {
protected:
    // Counts the calls of the stop action, the only action given to the controls; the shutter
    // tests reset it before each gesture and compare it afterwards.
    int stops = 0;
    std::unique_ptr<CaptureControls> controls;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> vholder;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
        vholder = std::make_shared<ui::View>(window->bounds());
        window->addSubview(vholder);
        CaptureControls::Actions actions;
        actions.stop = [this] { ++stops; };
        controls = std::make_unique<CaptureControls>(actions);
        controls->createControls(*window);
        // Fixed frames give the injected gestures a place to land; the capture button's 161.5 plus
        // half its 70 width is 196.5, the window's horizontal centre.
        controls->libraryButton()->setFrame({20, 702, 50, 50});
        controls->captureButton()->setFrame({161.5, 692, 70, 70});
    }

    void TearDown() override
    {
        // The controls are released before the window they were built into.
        controls.reset();
        window.reset();
        CaptureScreenTest::TearDown();
    }

    double badgeWidth()
    {
        // The badge's width comes from layout, so layout runs before the frame is read, so that it
        // reflects the last updateBadgeLabel.
        window->layoutIfNeeded();
        return controls->badgeLabel()->frame().width();
    }
};

}

TEST_F(CaptureControlsTest, TheBadgeShowsTheCountAndWidensForLongNumbers)
{
    // A count of zero hides the badge and disables the library button, leaving it at half alpha.
    controls->updateBadgeLabel(0);
    EXPECT_TRUE(controls->badgeLabel()->isHidden());
    EXPECT_FALSE(controls->libraryButton()->isEnabled());
    EXPECT_EQ(controls->libraryButton()->alpha(), 0.5);

    controls->updateBadgeLabel(7);
    EXPECT_FALSE(controls->badgeLabel()->isHidden());
    EXPECT_EQ(controls->badgeLabel()->text(), "7");
    // A single digit gives the minimum width of 24, which the corner radius of 12 turns into a
    // circle.
    EXPECT_EQ(badgeWidth(), 24);
    EXPECT_TRUE(controls->libraryButton()->isEnabled());
    // Lit once its thumbnail is there, not as a grey square before.
    EXPECT_EQ(controls->libraryButton()->alpha(), 0.5);
    controls->updateLibraryButtonWithImage(Image(Bitmap(4, 4)));
    EXPECT_EQ(controls->libraryButton()->alpha(), 1.0);

    controls->updateBadgeLabel(1234);
    const double textWidth = ui::measureText("1234", controls->badgeLabel()->font()).width;
    // The widening branch is only tested if "1234" plus 10 of padding exceeds the 24 minimum; the
    // width then follows the text while the radius stays 12, which makes a pill shape.
    ASSERT_GT(textWidth + 10, 24);
    EXPECT_DOUBLE_EQ(badgeWidth(), textWidth + 10);
    EXPECT_EQ(controls->badgeLabel()->layer().cornerRadius(), 12);
}

TEST_F(CaptureControlsTest, AnEmptyStoreClearsTheThumbnailAfterItsAnimation)
{
    Bitmap pixels(4, 4);
    controls->updateLibraryButtonWithImage(Image(pixels));
    ui::Layer& imageLayer = controls->libraryButton()->imageView().layer();
    ASSERT_EQ(imageLayer.sublayers().size(), 1u);
    EXPECT_TRUE(imageLayer.sublayers().front()->animationForKey("imageAppear"));
    // After the appear animation its temporary sublayer is gone and the picture stays on the
    // button itself.
    advance(CaptureControls::thumbnailAppearDuration);
    EXPECT_TRUE(imageLayer.sublayers().empty());
    EXPECT_FALSE(controls->libraryButton()->imageForState(ui::ControlState::Normal).isNull());

    // An empty store clears the picture only once the same duration has passed, not at once.
    controls->updateBadgeLabel(0);
    advance(CaptureControls::thumbnailAppearDuration);
    EXPECT_TRUE(controls->libraryButton()->imageForState(ui::ControlState::Normal).isNull());
}

TEST_F(CaptureControlsTest, TheThumbnailIsTheNewestPhotoWhicheverGroupIsLoaded)
{
    PhotoManager& store = PhotoManager::instance();
    const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
    // Times 1000 and 2000 make the second group the newer one.
    for (double time : {1000.0, 2000.0}) {   // the newer group as an import from the locked phone adds it
        auto group = store.openGroup().value();
        ASSERT_TRUE(store.addPhoto(jpeg, capturemetadata::metadata(time, std::nullopt), {}, {}, false, group));
    }
    // The current group is the older one, so a thumbnail taken from the current group would be the
    // wrong photo.
    store.setCurrentGroupIndex(0);   // the review showed the older run
    ui::Layer& imageLayer = controls->libraryButton()->imageView().layer();
    controls->updateLibraryButtonThumb();
    // The thumbnail is read off the main thread, so the test polls until its layer arrives instead
    // of checking at once.
    ASSERT_TRUE(waitFor([&] { return !imageLayer.sublayers().empty(); }));   // read off the main thread
    advance(CaptureControls::thumbnailAppearDuration);
    EXPECT_FALSE(controls->libraryButton()->imageForState(ui::ControlState::Normal).isNull());

    // A newest photo that cannot be decoded leaves the button without a picture.
    auto group = store.openGroup().value();
    // Bytes that are no image are still stored as a photo, and as the newest, from time 3000.
    auto unreadable = store.addPhoto(plist::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'},
                                     capturemetadata::metadata(3000, std::nullopt), {}, {}, false, group);
    ASSERT_TRUE(unreadable);
    controls->updateLibraryButtonThumb();
    // The file of the undecodable type appearing shows that the read of this photo has failed.
    ASSERT_TRUE(
        waitFor([&] { return std::filesystem::exists((*unreadable)->photoPathWithType(photofiles::kUndecodable)); }));
    ASSERT_TRUE(waitFor([&] {
        // The clock advances on every poll because the clearing animation can start only after the
        // background read ends.
        advance(CaptureControls::thumbnailAppearDuration);
        return controls->libraryButton()->imageForState(ui::ControlState::Normal).isNull();
    }));
}

TEST_F(CaptureControlsTest, HoldingTheShutterShootsUntilReleasedOnlyInTheContinuousModes)
{
    struct Case {
        int64_t mode;
        int stops;
    };
    // In modes 0 and 1 a half-second hold calls stop twice; in modes 2 to 5 it calls stop once, as
    // the plain tap below does in any mode.
    for (auto c : std::initializer_list<Case>{{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}) {
        defaults().setInteger(c.mode, keys::shootingMode);
        stops = 0;
        ASSERT_TRUE(ui::EventInjector::longPress(*controls->captureButton(), 0.5).ok());
        EXPECT_EQ(stops, c.stops) << "mode " << c.mode;
    }
    stops = 0;
    ASSERT_TRUE(ui::EventInjector::tap(*controls->captureButton()).ok());
    EXPECT_EQ(stops, 1);
}

TEST_F(CaptureControlsTest, TheShutterDiscShrinksToASquareWhileRecording)
{
    ui::View* disc = controls->captureButton()->viewWithTag(CaptureControls::shutterDiscTag);
    ASSERT_TRUE(disc);
    controls->animateCaptureButtonToRecordingState();
    // The recording square of 30 keeps the 70 button's centre at 35 (20 + 15), with a radius of 10
    // for its rounded corners.
    EXPECT_EQ(disc->frame(), (Rect{20, 20, 30, 30}));
    EXPECT_EQ(disc->layer().cornerRadius(), 10);
    controls->animateCaptureButtonToIdleState();
    // Back at idle, the 56 disc is again centred (7 + 28) and round, since its radius 28 is half
    // its side.
    EXPECT_EQ(disc->frame(), (Rect{7, 7, 56, 56}));
    EXPECT_EQ(disc->layer().cornerRadius(), 28);
}

TEST_F(CaptureControlsTest, TheHeartbeatPulsesTheInnerDiscForEver)
{
    ui::View* disc = controls->captureButton()->viewWithTag(CaptureControls::shutterDiscTag);
    ASSERT_TRUE(disc);
    CaptureControls::startHeartbeatAnimationOnView(*controls->captureButton());
    const ui::BasicAnimation* pulse = disc->layer().animationForKey("heartbeat");
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath, "transform.scale");
    EXPECT_EQ(pulse->fromValue, 1.0);
    EXPECT_EQ(pulse->toValue, 1.2);
    EXPECT_EQ(pulse->duration, 0.6);
    EXPECT_TRUE(pulse->autoreverses);
    EXPECT_EQ(pulse->repeatCount, ui::BasicAnimation::forever);
    EXPECT_EQ(pulse->timing, ui::TimingFunction::EaseInEaseOut);
    // The pulse is looked up on the tagged disc, not on the button itself.
    EXPECT_FALSE(controls->captureButton()->layer().animationForKey("heartbeat")) << "the disc pulses, not the button";

    ui::View plain;
    // A view with no subview carrying shutterDiscTag gets no animation and causes no failure.
    CaptureControls::startHeartbeatAnimationOnView(plain);   // no disc: nothing to pulse
    EXPECT_FALSE(plain.layer().animationForKey("heartbeat"));
}

TEST_F(CaptureControlsTest, OneIndicatorTurnsAtATimeAndHidingWhenNoneTurnsChangesNothing)
{
    auto review = ui::Button::create();
    // Hiding while nothing is showing must neither leave the holder blocked nor hide the review
    // button.
    controls->hideActivityIndictor(*vholder, review.get(), 0);
    EXPECT_TRUE(vholder->isUserInteractionEnabled());
    EXPECT_FALSE(review->isHidden());

    controls->showActivityIndicator(*window, *vholder, review.get());
    auto spinner = controls->spinner();
    // A second show reuses the one spinner instead of adding another to the window.
    controls->showActivityIndicator(*window, *vholder, review.get());
    EXPECT_EQ(controls->spinner(), spinner);
    EXPECT_EQ(std::count(window->subviews().begin(), window->subviews().end(), spinner), 1);
    EXPECT_TRUE(spinner->isAnimating());
    // The centre 196.5, 426 is half of the window's 393 by 852.
    EXPECT_EQ(spinner->center(), (Point{196.5, 426}));
    EXPECT_FALSE(vholder->isUserInteractionEnabled());
    EXPECT_TRUE(review->isHidden());

    controls->hideActivityIndictor(*vholder, review.get(), 3);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(vholder->isUserInteractionEnabled());
    EXPECT_FALSE(review->isHidden());
}

TEST_F(CaptureControlsTest, HidingTheControlsLeavesTheGridAloneUnlessTheGridIsOn)
{
    auto grid = std::make_shared<ui::View>();
    // With the grid setting off, hiding the controls leaves the grid view visible.
    controls->toggleTopButtonVisibility(true, grid.get());
    for (const auto& button : controls->topButtons())
        EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(controls->captureButton()->isHidden());
    EXPECT_TRUE(controls->badgeLabel()->isHidden());
    EXPECT_FALSE(grid->isHidden());

    // The grid setting is read under its settings storage key, not under the bare key.
    defaults().setBool(true, settings::storageKey(keys::grid));
    controls->toggleTopButtonVisibility(true, grid.get());
    EXPECT_TRUE(grid->isHidden());
    controls->toggleTopButtonVisibility(false, grid.get());
    EXPECT_FALSE(grid->isHidden());
    EXPECT_FALSE(controls->libraryButton()->isHidden());
}

TEST_F(CaptureControlsTest, TheLensTitleNamesTheCameraInUse)
{
    auto titleFor = [&](av::DeviceType type) {
        auto camera = av::CaptureDevice::defaultDevice(
            type, av::MediaType::Video,
            type == av::DeviceType::BuiltInTrueDepthCamera ? av::DevicePosition::Front : av::DevicePosition::Back);
        controls->updateLensSwitchButtonTitle(camera.get());
        return controls->teleWideButton()->titleForState(ui::ControlState::Normal).value_or("");
    };
    EXPECT_EQ(titleFor(av::DeviceType::BuiltInWideAngleCamera), "1x");
    // The digital 2x flag changes only the wide-angle title; the other types keep their own
    // titles.
    controls->setInDigital2x(true);
    EXPECT_EQ(titleFor(av::DeviceType::BuiltInWideAngleCamera), "2x");
    EXPECT_EQ(titleFor(av::DeviceType::BuiltInUltraWideCamera), "0.5x");
    // The telephoto title 3x is the default phone's getMaxOpticalZoom, formatted as in the title.
    EXPECT_EQ(titleFor(av::DeviceType::BuiltInTelephotoCamera), "3x");
    EXPECT_EQ(titleFor(av::DeviceType::BuiltInDualWideCamera), "1x");
    EXPECT_EQ(titleFor(av::DeviceType::BuiltInTrueDepthCamera), "1x");

    // Without a triple camera there is nothing to measure against, so the zoom falls back to 1.
    usePhone("iPhone10,4");   // no triple camera
    EXPECT_EQ(CaptureControls::getMaxOpticalZoom(), 1);
}

// The longest optical zoom is measured against the triple camera's wide-angle camera; a triple camera made of
// other cameras has nothing to measure against.
TEST_F(CaptureControlsTest, TheLongestOpticalZoomNeedsTheTripleCamerasWideAngleCamera)
{
    auto triple = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInTripleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    ASSERT_TRUE(triple);
    EXPECT_EQ(CaptureControls::getMaxOpticalZoom(), 3);
    // Only its telephoto camera left: the place the wide-angle camera would have is the telephoto's.
    std::vector<std::weak_ptr<av::CaptureDevice>> telephotoOnly;
    for (const auto& camera : triple->constituentDevices())
        if (camera->deviceType() == av::DeviceType::BuiltInTelephotoCamera)
            telephotoOnly.push_back(camera);
    ASSERT_EQ(telephotoOnly.size(), 1u);
    triple->setConstituents(telephotoOnly);
    EXPECT_EQ(CaptureControls::getMaxOpticalZoom(), 1);
    // The simulated phone is loaded again, since setConstituents changed its triple camera.
    usePhone("iPhone15,2");   // the phone's cameras as they were
}

}
