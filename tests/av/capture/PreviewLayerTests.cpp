#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/PreviewLayer.h"
#include "tests/av/capture/CaptureFixtures.h"

#include <gtest/gtest.h>

namespace previewlayertests {

using namespace av;

namespace {

class PreviewLayerTest : public capturefixtures::CaptureTest {
protected:
    std::shared_ptr<PreviewLayer> layerFor(const std::shared_ptr<CaptureDevice>& device, VideoGravity gravity)
    {
        running = capturefixtures::runCamera(device, {});
        auto layer = PreviewLayer::layerWithSession(running.session);
        layer->setVideoGravity(gravity);
        layer->setFrame({0, 0, 390, 844});
        return layer;
    }
    capturefixtures::RunningCamera running;
};

void expectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

}

TEST_F(PreviewLayerTest, PointsOfInterestFollowGravityOrientationAndMirroring)
{
    usePhone("iPhone15,2");
    auto back = layerFor(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), VideoGravity::ResizeAspectFill);
    expectNear(back->captureDevicePointOfInterestForPoint({195, 422}), {0.5, 0.5});
    const Point backRightEdge = back->captureDevicePointOfInterestForPoint({390, 422});

    // Stretched to the layer, the sensor's x runs down the screen and its y from right to left.
    back->setVideoGravity(VideoGravity::Resize);
    expectNear(back->captureDevicePointOfInterestForPoint({97.5, 211}), {0.25, 0.75});

    // Fitted: the picture is 390 x 520 in the middle of the layer, so its top edge is at 162.
    back->setVideoGravity(VideoGravity::ResizeAspect);
    EXPECT_EQ(back->pictureRect(), (Rect{0, 162, 390, 520}));
    expectNear(back->captureDevicePointOfInterestForPoint({0, 162}), {0, 1});
    for (Point p : {Point{10, 200}, Point{300, 600}})
        expectNear(back->pointForCaptureDevicePointOfInterest(back->captureDevicePointOfInterestForPoint(p)), p);

    // The front camera's preview is a mirror: its left edge is what the back camera shows on the right.
    auto front = layerFor(capturefixtures::camera(DeviceType::BuiltInTrueDepthCamera, DevicePosition::Front),
                          VideoGravity::ResizeAspectFill);
    ASSERT_TRUE(front->connection()->isVideoMirrored());
    expectNear(front->captureDevicePointOfInterestForPoint({0, 422}), backRightEdge);
}

TEST_F(PreviewLayerTest, FramesReachTheLayerUprightAndTheHandlerOnMain)
{
    auto layer = layerFor(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), VideoGravity::ResizeAspect);
    int redraws = 0;
    layer->setFrameHandler([&] {
        EXPECT_TRUE(dispatch::isMainThread());
        ++redraws;
    });
    dispatch::RunLoop::main().advance(0.5);
    EXPECT_EQ(layer->framesShown(), 15);
    EXPECT_EQ(redraws, 15);
    auto frame = layer->currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 480);
    EXPECT_EQ(frame->height(), 640);
}

}
