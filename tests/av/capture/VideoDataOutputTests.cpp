#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/FrameOrientation.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/simulation/SceneRenderer.h"
#include "platform/foundation/PlatformException.h"
#include "tests/av/capture/CaptureFixtures.h"
#include "tests/support/ClockWaits.h"

#include <gtest/gtest.h>

#include <atomic>

namespace videodataoutputtests {

using namespace av;

namespace {

class VideoDataOutputTest : public capturefixtures::CaptureTest {};

class FrameRecorder : public VideoDataOutputDelegate {
public:
    void captureOutputDidOutputSampleBuffer(VideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                                            CaptureConnection& connection) override
    {
        const int at = ++inside;
        maxInside = std::max(maxInside.load(), at);
        if (gate)
            gate->wait();
        std::lock_guard lock(mutex);
        times.push_back(sample->presentationTime());
        last = sample;
        if (const auto& port = connection.inputPorts().front()) {   // a test's connection may have no input
            camera = connection.device();
            format = port->formatDescription().dimensions;
        }
        --inside;
    }
    void captureOutputDidDropSampleBuffer(VideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                                          CaptureConnection&) override
    {
        EXPECT_FALSE(sample->imageBuffer());
        if (sample->droppedFrameReason() == DroppedFrameReason::FrameWasLate)
            ++dropped;
    }
    size_t delivered()
    {
        std::lock_guard lock(mutex);
        return times.size();
    }
    std::mutex mutex;
    std::vector<MediaTime> times;
    std::shared_ptr<SampleBuffer> last;
    std::shared_ptr<CaptureDevice> camera;   // the last frame's, as its connection names it
    Dimensions format;                       // the size its connection's port says its camera gives
    std::atomic<int> dropped{0};             // as late
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};   // the most frames the delegate was handling at once
    std::shared_ptr<dispatch::Semaphore> gate;
};

double meanOf(const PixelBuffer& buffer, int byteInPixel)
{
    double sum = 0;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            sum += buffer.baseAddress()[size_t(y) * buffer.bytesPerRow() + size_t(x) * 4 + size_t(byteInPixel)];
    return sum / (double(buffer.width()) * buffer.height());
}

}

TEST_F(VideoDataOutputTest, FramesComeAtTheCameraRateOnTheManualClock)
{
    auto output = VideoDataOutput::create();
    auto recorder = std::make_shared<FrameRecorder>();
    output->setSampleBufferDelegate(recorder, dispatch::mainQueue());
    auto running = capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output});

    dispatch::RunLoop::main().advance(1.0);
    ASSERT_EQ(recorder->times.size(), 30u);
    for (size_t i = 1; i < recorder->times.size(); ++i)
        EXPECT_EQ(recorder->times[i] - recorder->times[i - 1], MediaTime::make(1, 30)) << i;
    ASSERT_TRUE(recorder->last->imageBuffer());
    EXPECT_EQ(recorder->last->imageBuffer()->pixelFormat(), PixelFormat::BGRA32);
    EXPECT_EQ(recorder->last->imageBuffer()->width(), 640);
    EXPECT_EQ(recorder->last->duration(), MediaTime::make(1, 30));

    // A slower rate takes effect from the next frame; a portrait connection delivers upright frames.
    ASSERT_TRUE(running.device->lockForConfiguration().ok());
    running.device->setActiveVideoMaxFrameDuration(MediaTime::make(1, 15));
    running.device->setActiveVideoMinFrameDuration(MediaTime::make(1, 15));
    running.device->unlockForConfiguration();
    output->connectionWithMediaType(MediaType::Video)->setVideoOrientation(VideoOrientation::Portrait);
    recorder->times.clear();
    dispatch::RunLoop::main().advance(1.0 + 1.0 / 30);
    EXPECT_EQ(recorder->times.size(), 15u);
    EXPECT_EQ(recorder->last->imageBuffer()->width(), 480);
    EXPECT_EQ(recorder->last->imageBuffer()->height(), 640);

    running.session->stopRunning();
    recorder->times.clear();
    dispatch::RunLoop::main().advance(1.0);
    EXPECT_TRUE(recorder->times.empty());
}

TEST_F(VideoDataOutputTest, LateFramesAreDroppedOnlyWhenAsked)
{
    for (bool discard : {true, false}) {
        SCOPED_TRACE(discard ? "discarding" : "keeping");
        auto queue = dispatch::SerialQueue::create("frames");
        auto output = VideoDataOutput::create();
        output->setAlwaysDiscardsLateVideoFrames(discard);
        auto recorder = std::make_shared<FrameRecorder>();
        recorder->gate = std::make_shared<dispatch::Semaphore>(0);
        output->setSampleBufferDelegate(recorder, *queue);
        auto running =
            capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output});

        // The delegate holds the first frame while nine more come: discarding, the output keeps the frames of a
        // quarter second (eight at 30 a second) for it.
        dispatch::RunLoop::main().advance(10.0 / 30);
        for (int i = 0; i < 10; ++i)
            recorder->gate->signal();
        const size_t expected = discard ? 8 : 10;
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
            [&] { return recorder->delivered() == expected && recorder->dropped == (discard ? 2 : 0); }));
        running.session->stopRunning();
        queue->sync([] {});
        EXPECT_EQ(recorder->delivered(), expected);
    }
}

// A frame still on its way to the delegate when the session lets its camera's input go (a camera switched while the
// delegate is behind) names that camera through its connection all the same, and its port the camera's format.
TEST_F(VideoDataOutputTest, AFrameOnItsWayNamesItsCameraAfterTheSessionLetsItsInputGo)
{
    auto queue = dispatch::SerialQueue::create("frames");
    auto output = VideoDataOutput::create();
    auto recorder = std::make_shared<FrameRecorder>();
    recorder->gate = std::make_shared<dispatch::Semaphore>(0);
    output->setSampleBufferDelegate(recorder, *queue);
    auto running = capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output});
    dispatch::RunLoop::main().advance(1.0 / 30);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return recorder->inside.load() == 1; }));
    running.session->stopRunning();
    running.session->beginConfiguration();
    for (const auto& input : running.session->inputs())
        running.session->removeInput(input);
    running.session->commitConfiguration();
    recorder->gate->signal();
    queue->sync([] {});
    EXPECT_EQ(recorder->camera, running.device);
    EXPECT_EQ(recorder->format, running.device->activeFormat()->dimensions());
}

// A delegate on a concurrent queue whose thread waits for a core while a fast camera goes on (a quarter second is
// 60 frames at 240 a second) loses none of those frames and gets them one at a time, in order; a frame beyond
// that is dropped as late.
TEST_F(VideoDataOutputTest, ADelegateBehindByAFewFramesGetsThemAllInOrder)
{
    auto output = VideoDataOutput::create();
    auto recorder = std::make_shared<FrameRecorder>();
    recorder->gate = std::make_shared<dispatch::Semaphore>(0);
    output->setSampleBufferDelegate(recorder, dispatch::globalQueue(dispatch::Priority::Background));
    auto connection = std::make_shared<CaptureConnection>(nullptr, output.get(), nullptr, VideoOrientation::Portrait);
    const MediaTime duration = MediaTime::make(1, 240);
    const int kept = 60, sent = 66;
    for (int i = 0; i < sent; ++i) {
        EXPECT_EQ(output->wantsFrame(duration), i < kept) << i;
        output->deliverFrame(PixelBuffer::create(8, 8, PixelFormat::BGRA32), MediaTime::make(i, 240), duration,
                             connection);
    }
    for (int i = 0; i < kept; ++i)
        recorder->gate->signal();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
        [&] { return recorder->delivered() == size_t(kept) && recorder->dropped == sent - kept; }));
    for (int i = 0; i < kept; ++i)
        EXPECT_EQ(recorder->times[size_t(i)], MediaTime::make(i, 240)) << i;
    EXPECT_EQ(recorder->maxInside.load(), 1);
    EXPECT_TRUE(output->wantsFrame(duration));
}

TEST(SceneRenderer, ExposureAndWhiteBalanceTintThePicture)
{
    auto picture = [](double brightness, float red, float blue) {
        auto buffer = PixelBuffer::create(160, 120, PixelFormat::BGRA32);
        SceneFrame frame;
        frame.overlay = false;
        frame.exposure.brightness = brightness;
        frame.exposure.red = red;
        frame.exposure.blue = blue;
        renderScene(*buffer, frame);
        return buffer;
    };
    auto neutral = picture(1, 1, 1);
    auto over = picture(2, 1, 1);
    auto under = picture(0.5, 1, 1);
    auto warm = picture(1, 1.5f, 0.7f);
    EXPECT_GT(meanOf(*over, 1), meanOf(*neutral, 1) + 10);
    EXPECT_LT(meanOf(*under, 1), meanOf(*neutral, 1) - 10);
    EXPECT_GT(meanOf(*warm, 2), meanOf(*neutral, 2) + 10);     // red
    EXPECT_LT(meanOf(*warm, 0), meanOf(*neutral, 0) - 10);     // blue
    EXPECT_NEAR(meanOf(*warm, 1), meanOf(*neutral, 1), 0.5);   // green untouched

    // The scene moves with time and the clock and counter change the picture.
    auto later = PixelBuffer::create(160, 120, PixelFormat::BGRA32);
    SceneFrame frame;
    frame.overlay = false;
    frame.time = 1.5;
    renderScene(*later, frame);
    EXPECT_NE(std::vector<uint8_t>(later->baseAddress(), later->baseAddress() + later->bytesPerRow() * 120),
              std::vector<uint8_t>(neutral->baseAddress(), neutral->baseAddress() + neutral->bytesPerRow() * 120));
}

TEST(SceneRenderer, TheLensOffTheSubjectBlursThePicture)
{
    // The sum of squared differences between neighbouring pixels of a channel: sharp edges make it large.
    auto sharpness = [](const PixelBuffer& buffer) {
        double sum = 0;
        for (int y = 0; y < buffer.height(); ++y) {
            const uint8_t* row = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
            for (int x = 1; x < buffer.width(); ++x)
                sum += std::pow(int(row[x * 4 + 1]) - int(row[(x - 1) * 4 + 1]), 2);
        }
        return sum;
    };
    auto picture = [](float defocus) {
        auto buffer = PixelBuffer::create(320, 240, PixelFormat::BGRA32);
        SceneFrame frame;
        frame.overlay = false;
        frame.exposure.defocus = defocus;
        renderScene(*buffer, frame);
        return buffer;
    };
    const double sharp = sharpness(*picture(0)), soft = sharpness(*picture(0.3f)), softer = sharpness(*picture(0.8f));
    EXPECT_LT(soft, sharp * 0.5);
    EXPECT_LT(softer, soft);
    EXPECT_DOUBLE_EQ(sharpness(*picture(0.001f)), sharp);   // within a pixel: left sharp
}

TEST_F(VideoDataOutputTest, PortraitFramesShowTheSceneUprightWithTheClockTopLeft)
{
    usePhone("iPhone15,2");
    for (auto [type, position] : {std::pair{DeviceType::BuiltInWideAngleCamera, DevicePosition::Back},
                                  std::pair{DeviceType::BuiltInTrueDepthCamera, DevicePosition::Front}}) {
        SCOPED_TRACE(position == DevicePosition::Back ? "back" : "front");
        auto output = VideoDataOutput::create();
        auto recorder = std::make_shared<FrameRecorder>();
        output->setSampleBufferDelegate(recorder, dispatch::mainQueue());
        auto running = capturefixtures::runCamera(capturefixtures::camera(type, position), {output});
        output->connectionWithMediaType(MediaType::Video)->setVideoOrientation(VideoOrientation::Portrait);
        dispatch::RunLoop::main().advance(0.5);
        ASSERT_TRUE(recorder->last);
        const PixelBuffer& frame = *recorder->last->imageBuffer();
        ASSERT_EQ(frame.width(), 480);
        ASSERT_EQ(frame.height(), 640);
        auto blue = [&](int x, int y) { return int(frame.bgraPixel(x, y) & 0xff); };
        auto dark = [&](int x, int y) { return (frame.bgraPixel(x, y) & 0xffffff) == 0; };
        // Sky over ground: the top is bluer than the bottom all the way across.
        for (int x : {20, 240, 460})
            EXPECT_GT(blue(x, 160), blue(x, 620) + 40) << x;
        // The clock's box is wide and short at the top left of what a tall screen's preview keeps (from x = 92),
        // with the white clock above the yellow counter.
        EXPECT_TRUE(dark(320, 12));
        EXPECT_TRUE(dark(102, 90));
        EXPECT_FALSE(dark(102, 200));
        EXPECT_FALSE(dark(390, 12));
        EXPECT_FALSE(dark(80, 12));
        int white = 0, yellow = 0;
        for (int y = 15; y < 45; ++y)
            for (int x = 107; x < 332; ++x) {
                uint32_t p = frame.bgraPixel(x, y);
                white += (p & 0xffffff) == 0xffffff;
                yellow += (p & 0xffffff) == 0xffdc00;
            }
        EXPECT_GT(white, 100);
        EXPECT_EQ(yellow, 0);
        for (int y = 60; y < 90; ++y)
            for (int x = 107; x < 332; ++x)
                yellow += (frame.bgraPixel(x, y) & 0xffffff) == 0xffdc00;
        EXPECT_GT(yellow, 100);
        running.session->stopRunning();
    }
}

TEST(SceneRenderer, DepthAndMatteLieWherePictureShowsThem)
{
    SceneFrame frame;
    frame.overlay = false;
    frame.time = 0.3;
    auto picture = PixelBuffer::create(160, 120, PixelFormat::BGRA32);
    renderScene(*picture, frame);
    auto depth = renderSceneDepth(160, 120, frame);
    auto matte = renderSceneMatte(160, 120, frame);
    int subject = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            size_t i = size_t(y) * 160 + size_t(x);
            bool red = (picture->bgraPixel(x, y) & 0xffffff) == 0xc82828;
            EXPECT_EQ(matte[i] == 255, red) << x << "," << y;
            if (red) {
                EXPECT_EQ(depth[i], 1.5f) << x << "," << y;
            }
            subject += red;
        }
    EXPECT_GT(subject, 50);
    // The sky, far away, is on the sensor's left: the upright top.
    EXPECT_EQ(depth[60 * 160 + 0], 20.0f);
    EXPECT_LT(depth[60 * 160 + 159], 20.0f);
}

// The sensor draws each frame in the orientation its connection delivers, in place of turning a drawn frame:
// the two must be the same picture.
TEST(SceneRenderer, DrawsStraightIntoAnOrientationAsTurningTheSensorPictureWould)
{
    SceneFrame frame;
    frame.time = 0.7;   // the disc and the square are both in view
    frame.frameNumber = 42;
    auto sensor = PixelBuffer::create(160, 120, PixelFormat::BGRA32);
    renderScene(*sensor, frame);
    for (ImageOrientation orientation :
         {ImageOrientation::Up, ImageOrientation::Down, ImageOrientation::Left, ImageOrientation::Right,
          ImageOrientation::UpMirrored, ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored,
          ImageOrientation::RightMirrored}) {
        SCOPED_TRACE(int(orientation));
        auto turned = orientedCopy(*sensor, orientation);
        auto drawn = PixelBuffer::create(turned->width(), turned->height(), PixelFormat::BGRA32);
        renderScene(*drawn, frame, orientation);
        int different = 0;
        for (int y = 0; y < drawn->height(); ++y)
            for (int x = 0; x < drawn->width(); ++x)
                different += drawn->bgraPixel(x, y) != turned->bgraPixel(x, y);
        EXPECT_EQ(different, 0);
    }
}

TEST_F(VideoDataOutputTest, FramesComeInThePixelFormatAsked)
{
    auto output = VideoDataOutput::create();
    EXPECT_EQ(output->videoPixelFormat(), pixelformat::BGRA32);
    EXPECT_THROW(output->setVideoPixelFormat(fourCC("yuvs")), PlatformException);
    auto recorder = std::make_shared<FrameRecorder>();
    output->setSampleBufferDelegate(recorder, dispatch::mainQueue());
    auto running = capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output});
    for (auto [fourCC, format] : {std::pair{pixelformat::BiPlanar420FullRange, PixelFormat::BiPlanar420FullRange},
                                  std::pair{pixelformat::BiPlanar420VideoRange, PixelFormat::BiPlanar420VideoRange},
                                  std::pair{pixelformat::BGRA32, PixelFormat::BGRA32}}) {
        SCOPED_TRACE(fourCCString(fourCC));
        output->setVideoPixelFormat(fourCC);
        recorder->last.reset();
        ASSERT_TRUE(runClockUntil([&] { return recorder->last != nullptr; }, 1.0 / 30));
        ASSERT_TRUE(recorder->last->imageBuffer());
        const PixelBuffer& frame = *recorder->last->imageBuffer();
        EXPECT_EQ(frame.pixelFormat(), format);
        EXPECT_EQ(frame.width(), 640);
        EXPECT_EQ(frame.height(), 480);
        if (format == PixelFormat::BGRA32)
            continue;
        // The scene's sky fills the frame's corner: a light blue, whose luma and chroma the range places.
        const int luma = frame.baseAddressOfPlane(0)[0];
        const int cb = frame.baseAddressOfPlane(1)[0];
        if (format == PixelFormat::BiPlanar420VideoRange) {
            EXPECT_TRUE(luma >= 16 && luma <= 235 && cb >= 16 && cb <= 240) << luma << " " << cb;
        }
        EXPECT_GT(cb, 128);   // blue
    }
    running.session->stopRunning();
}

}
