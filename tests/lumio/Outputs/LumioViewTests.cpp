/*
 * Tests LumioView, the output that draws a frame into a GL drawable: each test builds a view,
 * usually feeds it a LumioPicture through processImage, runs the processing queue, then reads back
 * what the drawable presented. The tests cover the vertex geometry of each fill mode, the
 * background colour in the bars, the enabled and application-active checks, the rotation lock,
 * views with no pixels, drawing inside a view tree under an overlay, and overlay layers that
 * follow the view's size.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "platform/gl/GLDrawable.h"
#include "platform/ui/drawing/Renderer.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioView.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumioviewtests {

namespace {

// Two rows: red on top, blue below.
Image twoRows(int width)
{
    // Channel 0 is red, 2 blue and 3 alpha, the same order presentedPixel and the Rgba literals
    // use.
    Bitmap bitmap(width, 2);
    for (int x = 0; x < width; ++x) {
        bitmap.pixel(x, 0)[0] = 255;
        bitmap.pixel(x, 1)[2] = 255;
        bitmap.pixel(x, 0)[3] = bitmap.pixel(x, 1)[3] = 255;
    }
    return Image(std::move(bitmap));
}

Rgba presentedPixel(const LumioView& view, int x, int y)
{
    GLDrawable::Frame frame = view.drawable()->presentedFrame();
    // The frame is row-major with four bytes a pixel, so in an 8-wide frame pixel (4, 2) starts at
    // byte (2 * 8 + 4) * 4 = 80; the size_t casts keep the product out of int arithmetic.
    const uint8_t* p = frame.rgba.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}

TEST(LumioView, FitsItsInputByTheFillMode)
{
    struct Case {
        LumioFillMode mode;
        GLfloat x, y;
    };
    for (auto c :
         std::initializer_list<Case>{{LumioFillModePreserveAspectRatio, 1, 0.5f},       // bars above and below
                                     {LumioFillModePreserveAspectRatioAndFill, 2, 1},   // left and right cut off
                                     {LumioFillModeStretch, 1, 1}}) {
        auto view = makeLumio<LumioView>(Rect(0, 0, 100, 200));
        view->setFillMode(c.mode);
        view->setInputSize({100, 100}, 0);
        // A square input in a 100 x 200 view: preserving the aspect fills the width (x 1) and half
        // the height (y 0.5), filling covers the height and doubles the width (x 2), and
        // stretching takes the whole view (1, 1).
        EXPECT_EQ(view->imageVertices(), (std::array<GLfloat, 8>{-c.x, -c.y, c.x, -c.y, -c.x, c.y, c.x, c.y}))
            << "fill mode " << c.mode;
    }
}

TEST(LumioView, PresentsAnUprightPictureWithBarsInTheBackgroundColour)
{
    auto picture = makeLumio<LumioPicture>(twoRows(4));
    // The second argument is the scale, so a 4 x 4 view gives the 8 x 8 drawable the row checks
    // below assume.
    auto view = makeLumio<LumioView>(Rect(0, 0, 4, 4), 2);   // 8 x 8 pixels
    view->setBackgroundColor(0, 1, 0, 1);
    picture->addTarget(view);
    picture->processImage();
    // Running an empty block on the queue lets the frame's work, queued before it, finish before
    // the checks.
    onQueue([] {});

    EXPECT_EQ(view->sizeInPixels(), (Size{8, 8}));
    EXPECT_EQ(view->drawable()->presentCount(), 1u);
    // A 4 x 2 picture fitted into 8 x 8: rows 2-3 red, 4-5 blue, green bars above and below.
    for (auto [y, colour] : std::initializer_list<std::pair<int, Rgba>>{
             {0, {0, 255, 0, 255}}, {2, {255, 0, 0, 255}}, {5, {0, 0, 255, 255}}, {7, {0, 255, 0, 255}}})
        EXPECT_TRUE(near(presentedPixel(*view, 4, y), colour)) << "row " << y;
    // Read back at scale 2, the 8 x 8 pixels give a 4 x 4 image.
    Image shown = view->drawable()->presentedImage(2);
    EXPECT_EQ(shown.size(), (Size{4, 4}));
}

TEST(LumioView, PresentsOnlyWhileEnabledAndTheApplicationIsActive)
{
    auto picture = makeLumio<LumioPicture>(twoRows(2));
    auto view = makeLumio<LumioView>(Rect(0, 0, 2, 2));
    picture->addTarget(view);

    view->setEnabled(false);
    // This frame comes while the view is disabled, so it must not be presented.
    picture->processImage();
    view->setEnabled(true);
    bool active = false;
    // The query stands in for the application's state; it is reset to nullptr at the end so later
    // tests are not affected.
    LumioOpenGLESContext::setApplicationActiveQuery([&] { return active; });
    // Enabled but inactive: this frame must not be presented either, so the count stays at zero.
    picture->processImage();
    onQueue([] {});
    EXPECT_EQ(view->drawable()->presentCount(), 0u);

    active = true;
    picture->processImage();
    onQueue([] {});
    LumioOpenGLESContext::setApplicationActiveQuery(nullptr);
    EXPECT_EQ(view->drawable()->presentCount(), 1u);
}

TEST(LumioView, ALockedRotationIgnoresTheSource)
{
    auto view = makeLumio<LumioView>(Rect(0, 0, 10, 10));
    view->setInputRotation(LumioRotateLeft, 0);
    view->setInputSize({640, 480}, 0);
    // Turning left swaps the sides, so 640 x 480 becomes 480 x 640.
    EXPECT_EQ(view->inputImageSize(), (Size{480, 640}));
    view->setInputRotationLocked(true, LumioRotate180);
    // While locked, the rotation the source asks for is ignored and 180 stays.
    view->setInputRotation(LumioRotateRight, 0);
    EXPECT_EQ(view->inputRotation(), LumioRotate180);
}

TEST(LumioView, AViewWithoutPixelsKeepsNoFramebufferAndDrawsHarmlessly)
{
    auto picture = makeLumio<LumioPicture>(twoRows(2));
    // A zero-sized view has no pixels, so the frame is drawn without being presented.
    auto view = makeLumio<LumioView>(Rect(0, 0, 0, 0));
    picture->addTarget(view);
    picture->processImage();
    onQueue([] {});
    EXPECT_EQ(view->drawable()->presentCount(), 0u);

    // Once the view has pixels, the next frame is presented.
    view->setFrame(Rect(0, 0, 2, 2));
    picture->processImage();
    onQueue([] {});
    EXPECT_EQ(view->drawable()->presentCount(), 1u);
}

TEST(LumioView, IsDrawnInItsViewTreeWithTheOverlayOnTop)
{
    auto root = std::make_shared<ui::View>(Rect(0, 0, 8, 8));
    root->setBackgroundColor(Color::white(1));
    auto picture = makeLumio<LumioPicture>(twoRows(4));
    // At scale 2 this view is 8 x 8 pixels; rendered at scale 2 it covers shot pixels 4 to 11 on
    // both axes.
    auto view = makeLumio<LumioView>(Rect(2, 2, 4, 4), 2);
    view->setBackgroundColor(0, 1, 0, 1);
    root->addSubview(view);
    auto badge = std::make_shared<ui::View>(Rect(3, 0, 1, 1));
    badge->setBackgroundColor(Color::black());
    // The badge at overlay point (3, 0) lands on shot pixels x 10-11, y 4-5, which the black check
    // at (10, 5) reads.
    view->overView()->addSubview(badge);
    picture->addTarget(view);
    picture->processImage();
    onQueue([] {});

    const Image shot = ui::Renderer::renderView(*root, 2);   // one pixel of the drawable to one of the shot
    auto at = [&](int x, int y) {
        const uint8_t* p = (*shot.bitmap())->pixel(x, y);
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // The view's 8 x 8 pixels at (4, 4): rows of green, red, blue, green, two each (blended where red meets
    // blue); the overlay's badge at the top right; white around the view.
    for (auto [x, y, colour] : std::initializer_list<std::tuple<int, int, Rgba>>{{0, 0, {255, 255, 255, 255}},
                                                                                 {5, 4, {0, 255, 0, 255}},
                                                                                 {5, 6, {255, 0, 0, 255}},
                                                                                 {6, 9, {0, 0, 255, 255}},
                                                                                 {7, 11, {0, 255, 0, 255}},
                                                                                 {10, 5, {0, 0, 0, 255}},
                                                                                 {15, 15, {255, 255, 255, 255}}})
        EXPECT_TRUE(near(at(x, y), colour, 8)) << x << ", " << y;
}

TEST(LumioView, OverlaySublayersTakeTheOverlaySizeOnAFrameOrTransformChange)
{
    for (bool byTransform : {false, true}) {
        auto view = makeLumio<LumioView>(Rect(0, 0, 10, 10), 1);
        auto added = ui::Layer::create();
        added->setFrame(Rect(1, 1, 2, 2));
        view->overView()->layer().addSublayer(added);
        if (byTransform) {
            // A scale transform changes the overlay's geometry, so the added sublayer is set to
            // the overlay's 10 x 10 size.
            view->setTransform(AffineTransform::scale(2, 2));
            EXPECT_EQ(added->frame(), Rect(0, 0, 10, 10));
        } else {
            view->setFrame(Rect(0, 0, 30, 20));
            EXPECT_EQ(view->overView()->frame(), Rect(0, 0, 30, 20)) << "the overlay follows the view's size";
            EXPECT_EQ(added->frame(), Rect(0, 0, 30, 20));
            // The largest output follows the view's new size, 30 x 20 at scale 1.
            EXPECT_EQ(view->maximumOutputSize(), (Size{30, 20}));
        }
    }
}

}
