#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ImageView.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PointBoxes/CapturePointBoxes.h"
#include "tests/support/ViewOnScreen.h"

#include <optional>
#include <vector>

namespace pointboxestests {

namespace {

// The point boxes and taps over a 393 x 852 screen: the manual button's bottom at 84, the preview from 100
// to 624, the shutter's top at 700; the back wide-angle camera of the simulated phone.
class PointBoxesTest : public CaptureScreenTest {
protected:
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> holder;
    std::shared_ptr<ui::View> panel;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<av::CaptureDevice> camera;
    std::shared_ptr<CapturePointBoxes> boxes;
    std::vector<bool> manualStates;   // YES locked, NO back to automatic
    bool panelLocked = false;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
        holder = std::make_shared<ui::View>(window->bounds());
        window->addSubview(holder);
        button = ui::Button::create(ui::ButtonType::Custom, {300, 300, 60, 60});
        holder->addSubview(button);
        panel = std::make_shared<ui::View>(Rect{10, 200, 370, 300});
        panel->setHidden(true);
        window->addSubview(panel);
        camera = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                  av::DevicePosition::Back);
        boxes = CapturePointBoxes::create(*window, *holder, *holder, host());
    }

    void TearDown() override
    {
        boxes.reset();
        window.reset();
        CaptureScreenTest::TearDown();
    }

    CapturePointBoxes::Host host()
    {
        return CapturePointBoxes::Host{
            .currentCaptureDevice = [this] { return camera; },
            .pointOfInterest =
                [](Point p) {
                    return Point{p.x / 393, p.y / 852};
                },
            .updateManualButtonStateForlockFocusExposureWithLock = [this](bool lock) { manualStates.push_back(lock); },
            .panel = [this] { return panel.get(); },
            .panelLocked = [this] { return panelLocked; },
            .manualControlButtonFrame =
                [] {
                    return Rect{10, 40, 44, 44};
                },
            .previewFrame =
                [] {
                    return Rect{0, 100, 393, 524};
                },
            .captureButtonFrame =
                [] {
                    return Rect{161, 700, 70, 70};
                },
            .boxTurn = [] { return AffineTransform::identity(); },
        };
    }

    // Taps at a screen point `taps` times and lets the longer gestures time out.
    void tapAt(Point point, int taps = 1)
    {
        for (int i = 0; i < taps; ++i) {
            ui::EventInjector::touchUp(ui::EventInjector::touchDown(point));
            advance(0.05);
        }
        advance(1);
    }
};

}

TEST_F(PointBoxesTest, TapsAreBoundedByTheTopStripButtonsShutterAndPreview)
{
    struct Case {
        Point point;
        int taps;
        bool acts;
    };
    const Case cases[] = {
        {{200, 60}, 1, false},                           // the top strip
        {{330, 330}, 1, false},                          // a button
        {{200, 650}, 1, true},                           // exactly 50 above the shutter
        {{200, 651}, 1, false}, {{200, 170}, 1, true},   // 70 below the preview's top
        {{200, 169}, 1, false}, {{200, 101}, 2, true},   // the double tap reaches the preview's edges
        {{200, 623}, 2, true},  {{200, 90}, 2, false},   // above the preview
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.y << " x" << c.taps);
        manualStates.clear();
        tapAt(c.point, c.taps);
        EXPECT_EQ(!manualStates.empty(), c.acts);
        if (c.acts && c.taps == 1) {
            ASSERT_TRUE(boxes->crosshair());
            EXPECT_NEAR(camera->focusPointOfInterest().y, c.point.y / 852, 1e-9);
            EXPECT_EQ(camera->exposureMode(), av::ExposureMode::ContinuousAutoExposure);
        }
        if (c.acts && c.taps == 2) {
            EXPECT_EQ(manualStates, std::vector<bool>{true});
            EXPECT_EQ(camera->exposureMode(), av::ExposureMode::Locked);
            EXPECT_EQ(camera->focusMode(), av::FocusMode::Locked);
            EXPECT_TRUE(boxes->lockedFE());
        }
    }
    // The crosshair blinks and goes.
    tapAt({200, 400});
    ASSERT_TRUE(boxes->crosshair());
    advance(CapturePointBoxes::crosshairDuration);
    EXPECT_EQ(boxes->crosshair()->superview(), nullptr);
}

TEST_F(PointBoxesTest, WithoutThePanelTapsDoNothingAndTheLockedPanelOnlyLocks)
{
    auto made = panel;
    panel.reset();
    tapAt({200, 400});
    tapAt({200, 400}, 3);
    EXPECT_TRUE(manualStates.empty());
    EXPECT_FALSE(boxes->anyBoxOut());

    panel = made;
    panel->setHidden(false);
    panelLocked = true;
    tapAt({200, 400});
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::Locked);
    EXPECT_EQ(boxes->crosshair(), nullptr);

    // A shown, unlocked panel only closes when the tap is outside it.
    panelLocked = false;
    panel->setHidden(false);
    tapAt({200, 400});
    EXPECT_FALSE(panel->isHidden());
    tapAt({200, 600});
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(manualStates.empty());
}

TEST_F(PointBoxesTest, ATripleTapBringsOutTheBoxesTheCameraCanLock)
{
    tapAt({200, 400}, 3);
    EXPECT_EQ(manualStates, std::vector<bool>{false});
    ASSERT_TRUE(boxes->btnExposure() && boxes->btnFocus() && boxes->btnWb());
    const double side = CapturePointBoxes::boxSize();
    EXPECT_EQ(boxes->btnFocus()->frame(), (Rect{std::floor(200 - side / 2), std::floor(400 - side / 2), side, side}));
    EXPECT_EQ(boxes->btnExposure()->superview(), holder.get());

    // A single tap with boxes out returns to automatic modes but sets no point.
    manualStates.clear();
    const Point before = camera->focusPointOfInterest();
    tapAt({100, 300});
    EXPECT_EQ(manualStates, std::vector<bool>{false});
    EXPECT_EQ(camera->focusPointOfInterest(), before);
    EXPECT_EQ(boxes->crosshair(), nullptr);

    // A camera without a white-balance lock gets two boxes.
    boxes->exposureClosed();
    boxes->focusClosed();
    boxes->wbClosed();
    av::CameraDescription noLock = camera->description();
    noLock.whiteBalanceLock = false;
    camera = av::CaptureDevice::makeCamera(noLock);
    tapAt({200, 400}, 3);
    EXPECT_TRUE(boxes->btnExposure() && boxes->btnFocus());
    EXPECT_FALSE(boxes->btnWb());
}

TEST_F(PointBoxesTest, BoxSizeFollowsScaleAndIdiom)
{
    const std::pair<const char*, double> cases[] = {{"iPhone15,2", 112}, {"iPhone8,4", 75}, {"iPad13,4", 150}};
    for (const auto& [machine, side] : cases) {
        usePhone(machine);
        EXPECT_EQ(CapturePointBoxes::boxSize(), side) << machine;
    }
}

TEST_F(PointBoxesTest, DragsAndLocksReportPointsAndModesToTheCamera)
{
    boxes->addExposureBox({200, 400});
    auto box = boxes->btnExposure();
    ASSERT_TRUE(box);

    // Locked before any drag: the box reports its centre, and its picture shows the lock.
    box->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(box->isLocked());
    EXPECT_TRUE(box->pictureView()->isHighlighted());
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::Locked);
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsExposureX), 200);
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsExposureY), 400);
    EXPECT_NEAR(camera->exposurePointOfInterest().x, 200.0 / 393, 1e-9);

    // A drag (here a release without moving, then a real move, too long to make a double tap of the two)
    // stores the truncated lift point.
    box->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(ui::EventInjector::drag(*box, {50, 40}, {50, 40}, 1));
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsExposureY), int64_t(box->frame().y() + 40));
    ASSERT_TRUE(ui::EventInjector::drag(*box, {50, 40}, {80.7, 95.2}));
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsExposureX), int64_t(box->lastTouch().x));
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::ContinuousAutoExposure);
    EXPECT_NEAR(box->relativePos().x, box->lastTouch().x / 393, 1e-9);

    // Dropped beyond the picture: the point is stored as it is, the camera meters at the picture's edge.
    ASSERT_TRUE(ui::EventInjector::drag(*box, {50, 40}, {50, -600}));
    EXPECT_LT(defaults().integerForKey(keys::manualControlsExposureY), 0);
    EXPECT_EQ(camera->exposurePointOfInterest().y, 0);

    // Closing a locked box leaves the camera locked.
    box->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    box->closeButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(boxes->btnExposure());
    EXPECT_EQ(box->superview(), nullptr);
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::Locked);

    // A locked focus box marks the next exposure and focus boxes locked, picture included.
    boxes->addFocusBox({100, 300});
    boxes->btnFocus()->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(boxes->lockedFE());
    EXPECT_EQ(camera->focusMode(), av::FocusMode::Locked);
    boxes->addExposureBox({150, 300});
    EXPECT_TRUE(boxes->btnExposure()->isLocked());
    EXPECT_TRUE(boxes->btnExposure()->pictureView()->isHighlighted());

    // The white-balance box locks the white balance without a point.
    boxes->addWBBoxAtPoint({250, 500});
    boxes->btnWb()->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(boxes->wb(), 1);
    EXPECT_EQ(camera->whiteBalanceMode(), av::WhiteBalanceMode::Locked);
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsWbX), 250);

    // A box placed again after a drag locks at its new place, not where the drag lifted (the exposure box,
    // over part of the focus box, is closed first).
    boxes->btnExposure()->closeButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    for (const auto& [place, box] : {std::pair{&CapturePointBoxes::addWBBoxAtPoint, boxes->btnWb()},
                                     std::pair{&CapturePointBoxes::addFocusBox, boxes->btnFocus()}}) {
        ASSERT_TRUE(ui::EventInjector::drag(*box, {50, 40}, {90, 70}));
        ((*boxes).*place)({120, 200});
        box->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        box->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(box->lastTouch(), box->center());
    }
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsWbX), int64_t(boxes->btnWb()->center().x));
    EXPECT_EQ(defaults().integerForKey(keys::manualControlsFocusY), int64_t(boxes->btnFocus()->center().y));
}

TEST_F(PointBoxesTest, ACameraThatCannotBeLockedKeepsItsModes)
{
    boxes->addExposureBox({200, 400});
    camera->simulateLockFailure(Error{"busy"});
    boxes->btnExposure()->lockButton().sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::ContinuousAutoExposure);
    boxes->lockFocusExposure();
    EXPECT_EQ(camera->focusMode(), av::FocusMode::ContinuousAutoFocus);
}

TEST_F(PointBoxesTest, ExposureFollowsTheSceneAgainAtANewPointUnlessTheCameraCannotBeLocked)
{
    boxes->lockFocusExposure();
    boxes->setExposureModeWithPointOfInterest({0.25, 0.75});
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::ContinuousAutoExposure);
    EXPECT_EQ(camera->exposurePointOfInterest(), (Point{0.25, 0.75}));
    EXPECT_EQ(camera->focusMode(), av::FocusMode::Locked);

    boxes->lockFocusExposure();
    camera->simulateLockFailure(Error{"busy"});
    boxes->setExposureModeWithPointOfInterest({0.5, 0.5});
    EXPECT_EQ(camera->exposureMode(), av::ExposureMode::Locked);
    EXPECT_EQ(camera->exposurePointOfInterest(), (Point{0.25, 0.75}));
    camera->simulateLockFailure(std::nullopt);
}

// The white-balance view comes with the white-balance box: its lock button locks the camera's white balance
// and unlocks it again, its picture following; its close button puts the box and the view away.
TEST_F(PointBoxesTest, TheWhiteBalanceViewLocksTheCameraAndClosesTheBox)
{
    boxes->buildHiddenBoxes();
    ASSERT_TRUE(boxes->wbView());
    EXPECT_TRUE(boxes->wbView()->isHidden());
    boxes->addWBBoxAtPoint({200, 400});
    ASSERT_FALSE(boxes->wbView()->isHidden());
    auto* lock = dynamic_cast<ui::Button*>(boxes->wbView()->viewWithTag(CapturePointBoxes::wbLockButtonTag));
    ASSERT_NE(lock, nullptr);
    const Image unlocked = lock->imageForState(ui::ControlState::Normal);
    EXPECT_FALSE(unlocked.isNull());

    ASSERT_TRUE(ui::EventInjector::tap(*lock));
    EXPECT_EQ(boxes->wb(), 1);
    EXPECT_EQ(camera->whiteBalanceMode(), av::WhiteBalanceMode::Locked);
    EXPECT_NE(lock->imageForState(ui::ControlState::Normal).bitmap().value()->pixels,
              unlocked.bitmap().value()->pixels);
    ASSERT_TRUE(ui::EventInjector::tap(*lock));
    EXPECT_EQ(boxes->wb(), 0);
    EXPECT_EQ(camera->whiteBalanceMode(), av::WhiteBalanceMode::ContinuousAutoWhiteBalance);

    ASSERT_TRUE(tapView("wbCloseButton"));
    EXPECT_TRUE(boxes->wbView()->isHidden());
    EXPECT_EQ(boxes->btnWb(), nullptr);
    EXPECT_FALSE(boxes->anyBoxOut());
}

}
