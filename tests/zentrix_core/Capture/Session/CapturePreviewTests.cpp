/*
 * Checks how CapturePreview places and turns the camera preview: the grid that each aspect ratio
 * puts over the preview image, how the grid is drawn, where the controls sit under the portrait
 * constraints, which constraints go with a view, how orientations are kept and passed to the
 * capture connections, and the layer that shows the running session. Each test gets a fresh
 * CaptureState, CapturePreview and 393×852 screen view from the fixture. Tests that need real
 * outputs take them from buildSession, and those that start the session wait until it runs and
 * then stop it.
 */
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CameraGridView.h"
#include "src/Classes/Capture/Session/CapturePreview.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

#include <numbers>

namespace capturepreviewtests {

namespace {

// Holds the preview under test together with the state and screen view that its layout calls read.
class CapturePreviewTest : public CaptureScreenTest {
protected:
    CaptureState state;
    CapturePreview preview;
    std::shared_ptr<ui::View> screenView = std::make_shared<ui::View>(Rect{0, 0, 393, 852});

    // Stores the grid switch under the settings storage key; the first test shows that
    // setAspectRatio builds a grid only while this is on.
    void gridSetting(bool on) { defaults().setBool(on, settings::storageKey(keys::grid)); }

    // A session built for the back camera, as the screen's first appearance builds it.
    std::shared_ptr<CaptureSessionManager> buildSession()
    {
        // No delegate and a null third argument, so nothing outside the manager hears of session
        // events during these tests.
        auto manager = std::make_shared<CaptureSessionManager>(state, std::weak_ptr<CaptureSessionDelegate>(), nullptr);
        manager->setUsesBackCamera(true);
        manager->setBackCameraAvailable(true);
        manager->setCaptureMode();
        manager->setupCaptureDeviceAndInput();
        // Runs after the device and input exist; the tests then look up the still photo and video
        // data outputs and their connections on the manager.
        manager->setupSessionPre();
        return manager;
    }
};

// The alpha of a rendered pixel (RGBA, premultiplied).
uint8_t alphaAt(const Image& image, int x, int y) { return (*image.bitmap())->pixel(x, y)[3]; }

}

TEST_F(CapturePreviewTest, EachAspectWithTheGridOnReplacesTheGridOverThePreview)
{
    gridSetting(true);
    preview.setAspectRatio(previewgeometry::aspect16by9, *screenView);
    auto first = preview.gridView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->superview(), screenView.get());
    EXPECT_EQ(first->frame(), preview.previewImage()->frame());
    EXPECT_EQ(first->aspectRatio(), (Size{16, 9}));
    EXPECT_FALSE(first->isUserInteractionEnabled());

    preview.setAspectRatio(previewgeometry::aspect4by3, *screenView);
    EXPECT_EQ(first->superview(), nullptr);
    ASSERT_NE(preview.gridView(), first);
    // The 4:3 frame is traced from the screen: 393 wide gives 393 × 4 / 3 = 524 tall, centred at
    // (852 − 524) / 2 = 164.
    EXPECT_EQ(preview.gridView()->frame(), (Rect{0, 164, 393, 524}));

    gridSetting(false);
    auto kept = preview.gridView();
    // With the grid now off, no new grid replaces the old one, while the preview image still grows
    // to the whole screen.
    preview.setAspectRatio(previewgeometry::aspectFull, *screenView);
    EXPECT_EQ(preview.gridView(), kept);   // left for the controls' toggle to hide
    EXPECT_EQ(preview.previewImage()->frame(), ui::Screen::main().bounds());
}

TEST_F(CapturePreviewTest, TheGridDividesItsWholeViewInThirdsWithCornerMarks)
{
    // A 90×150 view given a 16:9 aspect: the lines fall at thirds of the view itself, x = 30 and y
    // = 100, not at thirds of a 16:9 box.
    CameraGridView grid({0, 0, 90, 150}, {16, 9});
    const Image picture = ui::Renderer::renderView(grid, 1);
    EXPECT_GT(alphaAt(picture, 30, 75), 0);    // the first vertical line, whatever the aspect size
    EXPECT_GT(alphaAt(picture, 45, 100), 0);   // the second horizontal line
    EXPECT_EQ(alphaAt(picture, 45, 75), 0);    // the middle cell is clear
    EXPECT_GT(alphaAt(picture, 1, 10), 0);     // a corner mark's arm
    EXPECT_EQ(alphaAt(picture, 10, 10), 0);
}

TEST_F(CapturePreviewTest, ButtonsTakeTheirPlacesAlongTheTopAndBottom)
{
    CaptureControls controls({});
    ui::View& root = *screenView;
    controls.createControls(root);
    preview.setupConstraintsForPortrait(root, controls);
    root.layoutIfNeeded();

    // The top row runs right to left, 64 apart: 393 − 20 − 44 = 329, then 265, 201 and 137.
    EXPECT_EQ(controls.torchButton()->frame(), (Rect{329, 40, 44, 44}));
    EXPECT_EQ(controls.switchCameraButton()->frame(), (Rect{265, 40, 44, 44}));
    EXPECT_EQ(controls.teleWideButton()->frame(), (Rect{201, 40, 44, 44}));
    EXPECT_EQ(controls.manualControlButton()->frame(), (Rect{137, 40, 44, 44}));
    EXPECT_EQ(controls.infoButton()->frame(), (Rect{20, 40, 44, 44}));
    // The capture button is centred across the screen: (393 − 70) / 2 = 161.5.
    EXPECT_EQ(controls.captureButton()->frame(), (Rect{161.5, 692, 70, 70}));
    EXPECT_EQ(controls.libraryButton()->frame(), (Rect{20, 702, 50, 50}));
    // The badge sits on the library button's top right corner, at x = 20 + 50 = 70 and y = 702.
    EXPECT_EQ(controls.badgeLabel()->center(), (Point{70, 702}));
}

TEST_F(CapturePreviewTest, RemovingAViewsConstraintsTakesThoseThatNameIt)
{
    ui::View& root = *screenView;
    auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>(), inner = std::make_shared<ui::View>();
    root.addSubview(a);
    root.addSubview(b);
    a->addSubview(inner);
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    root.addConstraint(LayoutConstraint::equal(*a, LayoutAttribute::Top, root, LayoutAttribute::Top, 5));
    root.addConstraint(LayoutConstraint::equal(*b, LayoutAttribute::Leading, *a, LayoutAttribute::Trailing));
    root.addConstraint(LayoutConstraint::equal(*b, LayoutAttribute::Top, root, LayoutAttribute::Top));
    a->addConstraint(LayoutConstraint::fixed(*a, LayoutAttribute::Width, 10));
    inner->addConstraint(LayoutConstraint::fixed(*inner, LayoutAttribute::Height, 3));

    // After the removal, only b's top constraint on root is left; the one tying b to a goes too,
    // as do a's own width and the height on a's subview inner.
    CapturePreview::removeAllConstraintsFromSubview(*a);
    ASSERT_EQ(root.constraints().size(), 1u);
    EXPECT_EQ(root.constraints().front()->firstItem(), b.get());
    EXPECT_TRUE(a->constraints().empty());
    EXPECT_TRUE(inner->constraints().empty());
}

TEST_F(CapturePreviewTest, OnlyUprightOrientationsAreStoredAndTheBoxesTurnWithThem)
{
    preview.setOrientation(3);
    // Orientation 5 is ignored, so 3, the last value that was stored, stays.
    preview.setOrientation(5);   // face up keeps the last upright orientation
    EXPECT_EQ(preview.orientation(), 3);

    auto box = std::make_shared<ui::View>(Rect{0, 0, 75, 75});
    auto vholder = std::make_shared<ui::View>(Rect{0, 0, 393, 852});
    // Orientation 3 turns the box so that (1, 0) lands at y = 1, a quarter turn one way.
    preview.moveControlsToPreview(true, {box}, *vholder);
    EXPECT_EQ(box->superview(), preview.mconHolder().get());       // the preview image view would cut it
    EXPECT_NEAR(box->transform().apply(Point{1, 0}).y, 1, 1e-9);   // +π/2

    preview.setOrientation(4);
    // Orientation 4 turns the box the other way, while the holder takes the opposite turn and
    // keeps the full screen frame.
    preview.moveControlsToPreview(false, {box}, *vholder);
    EXPECT_EQ(box->superview(), preview.mconHolder().get());
    EXPECT_NEAR(box->transform().apply(Point{1, 0}).y, -1, 1e-9);
    EXPECT_NEAR(preview.mconHolder()->transform().apply(Point{1, 0}).y, 1, 1e-9);   // the holder turns back
    EXPECT_EQ(preview.mconHolder()->frame(), (Rect{0, 0, 393, 852}));
}

TEST_F(CapturePreviewTest, ConnectionsTakeTheStoredOrientationAndTurboKeepsVideoFramesPortrait)
{
    auto manager = buildSession();
    auto photoConnection = CaptureSessionManager::connectionWithMediaType(av::MediaType::Video,
                                                                          manager->stillPhotoOutput()->connections());
    auto videoConnection =
        CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, manager->videoDataOutput()->connections());
    ASSERT_TRUE(photoConnection && videoConnection);

    preview.setOrientation(3);
    preview.setupCameraOrientation(manager->stillPhotoOutput().get());
    // With the flag false, the video connection follows the stored orientation, as the photo
    // connection does; with it true, it stays portrait.
    preview.setupCameraOrientationOnVideoConnection(manager->videoDataOutput().get(), false);
    EXPECT_EQ(photoConnection->videoOrientation(), av::VideoOrientation::LandscapeRight);
    EXPECT_EQ(videoConnection->videoOrientation(), av::VideoOrientation::LandscapeRight);

    preview.setupCameraOrientationOnVideoConnection(manager->videoDataOutput().get(), true);
    EXPECT_EQ(videoConnection->videoOrientation(), av::VideoOrientation::Portrait);
    // The session is left running after these calls; it is stopped here so that it does not run on
    // into the next test.
    ASSERT_TRUE(waitFor([&] { return manager->captureSession()->isRunning(); }));
    manager->captureSession()->stopRunning();
}

TEST_F(CapturePreviewTest, ThePreviewLayerFillsThePreviewAndShowsTheCamera)
{
    auto manager = buildSession();
    preview.setupPreviewLayer(manager->captureSession());
    preview.setAspectRatio(previewgeometry::aspect4by3, *screenView);
    ASSERT_TRUE(preview.previewLayer());
    // The layer and its preview match the preview image's bounds after setAspectRatio, so they
    // follow an aspect that was set after the layer was made.
    EXPECT_EQ(preview.previewLayer()->frame(), preview.previewImage()->bounds());
    EXPECT_EQ(preview.previewLayer()->preview().frame(), preview.previewImage()->bounds());
    EXPECT_EQ(preview.previewLayer()->videoGravity(), av::VideoGravity::ResizeAspectFill);

    ASSERT_TRUE(waitFor([&] { return manager->captureSession()->isRunning(); }));
    // Frames are delivered only as the run loop's clock moves, so the contents stay empty until
    // the clock advances.
    advance(0.1);   // frames come on the run loop's clock
    const Image shown = preview.previewLayer()->currentContents();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(shown.size().width, shown.size().height);   // turned upright for the portrait screen
    manager->captureSession()->stopRunning();
}

}
