#include <gtest/gtest.h>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrayscaleFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioStillCamera.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioVideoCamera.h"
#include "tests/av/capture/CaptureFixtures.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/lumio/Movie/LumioMovieSupport.h"
#include "tests/support/LogCapture.h"

namespace lumiocameratests {

namespace {

// Records each frame it is told of, with how many frames the target had been given at that moment.
struct FrameWatcher : LumioVideoCameraDelegate {
    std::shared_ptr<RecordingTarget> target;
    struct Told {
        MediaTime time;
        size_t framesBefore;
        bool onQueue;
    };
    std::vector<Told> told;   // touched on the processing queue only
    void willOutputSampleBuffer(LumioVideoCamera&, const av::SampleBuffer& buffer) override
    {
        told.push_back({buffer.presentationTime(), target->m_frames.size(),
                        LumioOpenGLESContext::sharedOpenGLESQueue().isCurrent()});
    }
};

// A bi-planar frame of four quadrants (top left, top right, bottom left, bottom right), each colour coded as
// BT.601 in the format's range, as a camera codes it.
std::shared_ptr<av::SampleBuffer> quadrantFrame(av::PixelFormat format, const std::array<Rgba, 4>& colours)
{
    const int width = 32, height = 16;
    auto frame = av::PixelBuffer::create(width, height, format);
    const bool full = format == av::PixelFormat::BiPlanar420FullRange;
    auto code = [&](const Rgba& c, int channel) {
        const double y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        const double value = channel == 0 ? y : 128 + (channel == 1 ? (c[2] - y) / 1.772 : (c[0] - y) / 1.402);
        const double scaled =
            channel == 0 ? (full ? value : 16 + value * 219 / 255) : (full ? value : 128 + (value - 128) * 224 / 255);
        return uint8_t(std::clamp(std::lround(scaled), 0L, 255L));
    };
    auto quadrant = [&](int x, int y) { return colours[size_t((y >= height / 2) * 2 + (x >= width / 2))]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->baseAddressOfPlane(0)[size_t(y) * frame->bytesPerRowOfPlane(0) + size_t(x)] =
                code(quadrant(x, y), 0);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            uint8_t* pair = frame->baseAddressOfPlane(1) + size_t(y) * frame->bytesPerRowOfPlane(1) + size_t(x) * 2;
            pair[0] = code(quadrant(2 * x, 2 * y), 1);
            pair[1] = code(quadrant(2 * x, 2 * y), 2);
        }
    return av::SampleBuffer::makeVideo(std::move(frame), MediaTime::make(1, 30));
}

class LumioCameraTest : public capturefixtures::CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        usePhone("iPhone15,2");
    }
    size_t framesOf(RecordingTarget& target)
    {
        return readOnVideoProcessingQueue([&] { return target.m_frames.size(); });
    }
};

TEST_F(LumioCameraTest, TargetsAreTurnedForTheInterfaceOrientation)
{
    auto camera = LumioVideoCamera::create();
    ASSERT_TRUE(camera);
    auto target = std::make_shared<RecordingTarget>();
    camera->addTarget(target);
    EXPECT_EQ(target->m_rotation, LumioRotateRight);   // portrait, back camera

    struct Case {
        int64_t orientation;
        bool mirrorRear, mirrorFront;
        LumioRotationMode back, front;
    };
    const std::initializer_list<Case> cases{
        {1, false, false, LumioRotateRight, LumioRotateRightFlipVertical},
        {2, false, false, LumioRotateLeft, LumioRotateRightFlipHorizontal},
        {4, false, false, LumioNoRotation, LumioFlipVertical},
        {3, false, false, LumioRotate180, LumioFlipHorizontal},
        {3, true, true, LumioFlipHorizontal, LumioRotate180},
        {1, true, true, LumioRotateRightFlipVertical, LumioRotateRight},
    };
    for (bool front : {false, true}) {
        if (front) {
            camera->rotateCamera();
            ASSERT_EQ(camera->cameraPosition(), av::DevicePosition::Front);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "front " << front << " orientation " << c.orientation << " mirrored " << c.mirrorRear);
            camera->setHorizontallyMirrorRearFacingCamera(c.mirrorRear);
            camera->setHorizontallyMirrorFrontFacingCamera(c.mirrorFront);
            camera->setOutputImageOrientation(c.orientation);
            EXPECT_EQ(target->m_rotation, front ? c.front : c.back);
        }
    }
}

TEST_F(LumioCameraTest, FramesGoThroughWithTheirTimesWhileNotPaused)
{
    auto camera = LumioVideoCamera::create();
    ASSERT_TRUE(camera);
    auto target = std::make_shared<RecordingTarget>();
    camera->addTarget(target);
    auto watcher = std::make_shared<FrameWatcher>();
    watcher->target = target;
    camera->setDelegate(watcher);
    camera->startCameraCapture();
    auto& runLoop = dispatch::RunLoop::main();
    // A frame that comes while one is in flight is dropped, and on a busy machine many are: the camera's clock
    // moves on until three have gone through, however many that takes.
    ASSERT_TRUE(runLoop.runUntil([&] {
        if (framesOf(*target) >= 3)
            return true;
        runLoop.advance(1.0 / 30);
        onQueue([] {});
        return false;
    }));
    const auto frames = readOnVideoProcessingQueue([&] { return target->m_frames; });
    ASSERT_GE(frames.size(), 3u);
    EXPECT_LT(frames[0].time, frames[1].time);
    EXPECT_LT(frames[1].time, frames[2].time);
    ASSERT_FALSE(target->m_sizes.empty());
    EXPECT_EQ(target->m_sizes.back(), (Size{640, 480}));
    // The delegate hears of each frame on the processing queue just before the targets get it.
    const auto told = readOnVideoProcessingQueue([&] { return watcher->told; });
    ASSERT_GE(told.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(told[i].time, frames[i].time) << i;
        EXPECT_EQ(told[i].framesBefore, i) << i;
        EXPECT_TRUE(told[i].onQueue) << i;
    }

    camera->pauseCameraCapture();
    onQueue([] {});
    const size_t paused = framesOf(*target);
    for (int tick = 0; tick < 3; ++tick) {
        runLoop.advance(1.0 / 30);
        onQueue([] {});
    }
    EXPECT_EQ(framesOf(*target), paused);
    camera->stopCameraCapture();
}

TEST_F(LumioCameraTest, NoCameraAtThePositionGivesNoCamera)
{
    usePhone("x86_64");
    EXPECT_EQ(LumioVideoCamera::create(av::SessionPreset::Preset640x480, av::DevicePosition::Front), nullptr);
}

TEST_F(LumioCameraTest, StillPhotosFromEitherCameraGoThroughTheGraphOnce)
{
    for (av::DevicePosition position : {av::DevicePosition::Back, av::DevicePosition::Front}) {
        SCOPED_TRACE(int(position));
        auto camera = LumioStillCamera::create(av::SessionPreset::Photo, position);
        ASSERT_TRUE(camera);
        auto filter = makeLumio<LumioClearFilter>();
        camera->addTarget(filter);
        camera->startCameraCapture();
        std::atomic<int> calls{0};
        std::atomic<bool> answered{false};
        plist::Data jpeg;
        std::optional<Error> failure;
        camera->capturePhotoAsJPEGProcessedUpToFilter(filter,
                                                      [&](const plist::Data& data, const std::optional<Error>& error) {
                                                          jpeg = data;
                                                          failure = error;
                                                          ++calls;
                                                          answered = true;
                                                      });
        ASSERT_TRUE(waitFor(answered));
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.1);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(failure) << failure->message;
        ASSERT_GT(jpeg.size(), 2u);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        camera->stopCameraCapture();
    }
}

TEST_F(LumioCameraTest, APhotoAskedForWhileOneIsUnderWayIsRefusedAtOnce)
{
    auto camera = LumioStillCamera::create(av::SessionPreset::Photo, av::DevicePosition::Back);
    ASSERT_TRUE(camera);
    auto filter = makeLumio<LumioClearFilter>();
    camera->addTarget(filter);
    camera->startCameraCapture();
    std::atomic<int> taken{0};
    auto take = [&](const Image& image, const std::optional<Error>& error) {
        if (!error && !image.isNull())
            ++taken;
    };
    camera->capturePhotoAsImageProcessedUpToFilter(filter, take);
    bool refused = false;
    camera->capturePhotoAsImageProcessedUpToFilter(filter, [&](const Image& image, const std::optional<Error>& error) {
        refused = error && error->code == LumioStillCamera::captureInProgressErrorCode
            && error->domain == "AVFoundationErrorDomain" && image.isNull();
    });
    EXPECT_TRUE(refused);   // answered before the call returned, while the first photo is still under way
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return taken == 1; }));
    // The refusal left the frame semaphore as it was: the next photo is taken.
    camera->capturePhotoAsImageProcessedUpToFilter(filter, take);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return taken == 2; }));

    // With the camera paused the photo cannot reach the filters: a failure, not the filters' older picture.
    camera->pauseCameraCapture();
    std::atomic<bool> answered{false};
    std::optional<Error> failure;
    camera->capturePhotoAsImageProcessedUpToFilter(filter, [&](const Image& image, const std::optional<Error>& error) {
        failure = error;
        if (!error)
            failure = image.isNull() ? Error{"no picture"} : std::optional<Error>();
        answered = true;
    });
    ASSERT_TRUE(waitFor(answered));
    EXPECT_TRUE(failure);
    EXPECT_EQ(taken, 2);
    camera->stopCameraCapture();
}
}

TEST_F(LumioCameraTest, AStillCamerasOwnConfigurationRunsFirstAndNoRawSampleIsTaken)
{
    size_t outputsSeen = 0;
    bool photoOutputYet = true;
    LumioStillCamera* made = nullptr;
    auto camera =
        LumioStillCamera::create(av::SessionPreset::Photo, av::DevicePosition::Back, [&](LumioVideoCamera& configured) {
            made = static_cast<LumioStillCamera*>(&configured);
            outputsSeen = configured.captureSession()->outputs().size();
            photoOutputYet = made->photoOutput() != nullptr;
        });
    ASSERT_TRUE(camera);
    EXPECT_EQ(made, camera.get());
    EXPECT_EQ(outputsSeen, 1u);   // the video output alone
    EXPECT_FALSE(photoOutputYet);
    EXPECT_EQ(camera->captureSession()->outputs().size(), 2u);

    LogCapture log;
    bool called = false;
    camera->capturePhotoAsSampleBufferWithCompletionHandler(
        [&](const std::shared_ptr<av::SampleBuffer>&, const std::optional<Error>&) { called = true; });
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.containsLine(LumioStillCamera::sampleBufferCaptureUnavailableMessage));
}

TEST(LumioCreateResizedSampleBuffer, ScalesABGRAFrameIntoAStillSample)
{
    // Four by two: the left half red, the right half blue.
    auto frame = av::PixelBuffer::create(4, 2, av::PixelFormat::BGRA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* pixel = frame->baseAddress() + size_t(y) * frame->bytesPerRow() + size_t(x) * 4;
            pixel[0] = x < 2 ? 0 : 255, pixel[1] = 0, pixel[2] = x < 2 ? 255 : 0, pixel[3] = 255;
        }
    auto sample = LumioCreateResizedSampleBuffer(*frame, {2, 1});
    ASSERT_TRUE(sample);
    const av::PixelBuffer& resized = *sample->imageBuffer();
    ASSERT_EQ(resized.width(), 2);
    ASSERT_EQ(resized.height(), 1);
    // The resampler's filter reaches a little over the halves' border.
    auto red = [&](int x) { return int(resized.bgraPixel(x, 0) >> 16 & 0xff); };
    auto blue = [&](int x) { return int(resized.bgraPixel(x, 0) & 0xff); };
    EXPECT_GT(red(0), 200);
    EXPECT_LT(blue(0), 55);
    EXPECT_LT(red(1), 55);
    EXPECT_GT(blue(1), 200);
    EXPECT_EQ(sample->presentationTime(), MediaTime::make(1, 30));
    EXPECT_EQ(sample->duration(), MediaTime::make(1, 30));

    EXPECT_FALSE(LumioCreateResizedSampleBuffer(*frame, {0, 1}));
    auto planes = av::PixelBuffer::create(4, 2, av::PixelFormat::BiPlanar420FullRange);
    EXPECT_FALSE(LumioCreateResizedSampleBuffer(*planes, {2, 1}));
}

// A photo enters the graph as planes (4:2:0, full range) where the GPU takes red textures; elsewhere the camera
// stops capturing as YUV and its video frames come as BGRA as well. Red, green and blue halves keep their codes.
TEST_F(LumioCameraTest, PhotosEnterTheGraphAsFullRangePlanesWhereTheGPUTakesThem)
{
    auto camera = LumioStillCamera::create(av::SessionPreset::Photo, av::DevicePosition::Back);
    ASSERT_TRUE(camera);
    if (LumioOpenGLESContext::deviceSupportsRedTextures()) {
        EXPECT_EQ(camera->photoPixelFormat(), av::pixelformat::BiPlanar420FullRange);
        EXPECT_TRUE(camera->captureAsYUV());
    } else {
        EXPECT_EQ(camera->photoPixelFormat(), av::pixelformat::BGRA32);
        EXPECT_FALSE(camera->captureAsYUV());
    }

    // Four by two: red on the left, blue on the right.
    auto photo = av::PixelBuffer::create(4, 2, av::PixelFormat::BGRA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* pixel = photo->baseAddress() + size_t(y) * photo->bytesPerRow() + size_t(x) * 4;
            pixel[0] = x < 2 ? 0 : 255, pixel[1] = 0, pixel[2] = x < 2 ? 255 : 0, pixel[3] = 255;
        }
    auto sample = LumioCreatePlanarSampleBuffer(*photo);
    ASSERT_TRUE(sample);
    const av::PixelBuffer& planes = *sample->imageBuffer();
    ASSERT_EQ(planes.pixelFormat(), av::PixelFormat::BiPlanar420FullRange);
    // BT.601 full range: red Y 76, Cb 85, Cr 255; blue Y 29, Cb 255, Cr 107.
    EXPECT_NEAR(planes.baseAddressOfPlane(0)[0], 76, 1);
    EXPECT_NEAR(planes.baseAddressOfPlane(0)[3], 29, 1);
    const uint8_t* chroma = planes.baseAddressOfPlane(1);
    EXPECT_NEAR(chroma[0], 85, 1);
    EXPECT_NEAR(chroma[1], 255, 1);
    EXPECT_NEAR(chroma[2], 255, 1);
    EXPECT_NEAR(chroma[3], 107, 1);
    EXPECT_EQ(sample->presentationTime(), MediaTime::make(1, 30));
    EXPECT_FALSE(LumioCreatePlanarSampleBuffer(planes));
}

// A frame rate fixes both ends of the camera's frame duration; none gives the camera its own rate back, and a
// rate its format cannot run leaves it as it was.
TEST_F(LumioCameraTest, TheFrameRateFixesTheCamerasShortestAndLongestFrame)
{
    auto camera = LumioVideoCamera::create();
    ASSERT_TRUE(camera);
    av::CaptureDevice& device = *camera->inputCamera();
    const MediaTime ownMin = device.activeVideoMinFrameDuration();
    const MediaTime ownMax = device.activeVideoMaxFrameDuration();
    camera->setFrameRate(15);
    EXPECT_EQ(device.activeVideoMinFrameDuration(), MediaTime::make(1, 15));
    EXPECT_EQ(device.activeVideoMaxFrameDuration(), MediaTime::make(1, 15));
    camera->setFrameRate(100000);
    EXPECT_EQ(device.activeVideoMaxFrameDuration(), MediaTime::make(1, 15));
    EXPECT_EQ(camera->frameRate(), 100000);
    camera->setFrameRate(0);
    EXPECT_EQ(device.activeVideoMinFrameDuration(), ownMin);
    EXPECT_EQ(device.activeVideoMaxFrameDuration(), ownMax);
}

// The camera takes its frames as planes, full range when offered, and turns them into the colours they code in
// either range; a target that wants monochrome input gets the luminance plane itself.
TEST_F(LumioCameraTest, PlanarFramesConvertToTheirColoursAndHandTheirLuminanceToMonochromeTargets)
{
    auto camera = LumioVideoCamera::create();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->captureAsYUV());
    ASSERT_TRUE(camera->videoCaptureConnection());
    auto* output = dynamic_cast<av::VideoDataOutput*>(camera->videoCaptureConnection()->output());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->videoPixelFormat(), av::pixelformat::BiPlanar420FullRange);
    camera->setOutputImageOrientation(4);   // landscape left: the back camera's frames go through unturned
    auto colour = makeLumio<LumioFilter>();
    auto grey = makeLumio<LumioGrayscaleFilter>();
    auto afterGrey = makeLumio<LumioFilter>();
    camera->addTarget(colour);
    camera->addTarget(grey);
    grey->addTarget(afterGrey);

    const std::array<Rgba, 4> colours{Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255},
                                      Rgba{255, 255, 255, 255}};
    for (av::PixelFormat format : {av::PixelFormat::BiPlanar420FullRange, av::PixelFormat::BiPlanar420VideoRange}) {
        SCOPED_TRACE(int(format));
        auto frame = quadrantFrame(format, colours);
        ASSERT_TRUE(readOnVideoProcessingQueue([&] { return camera->processVideoSampleBuffer(*frame); }));
        const Pixels converted = readFramebuffer(*colour);
        ASSERT_EQ(converted.width, 32);
        ASSERT_EQ(converted.height, 16);
        EXPECT_TRUE(near(converted.at(4, 4), colours[0], 3));
        EXPECT_TRUE(near(converted.at(27, 4), colours[1], 3));
        EXPECT_TRUE(near(converted.at(4, 11), colours[2], 3));
        EXPECT_TRUE(near(converted.at(27, 11), colours[3], 3));
        EXPECT_TRUE(grey->currentlyReceivingMonochromeInput());
        // The luminance plane as it is: the full-range code of each colour's luma.
        if (format == av::PixelFormat::BiPlanar420FullRange) {
            const Pixels luminance = readFramebuffer(*afterGrey);
            EXPECT_TRUE(near(luminance.at(4, 4), {76, 76, 76, 255}, 1));
            EXPECT_TRUE(near(luminance.at(27, 4), {150, 150, 150, 255}, 1));
        }
    }

    // A BGRA picture (the still camera's photo) reaches the monochrome target whole, not as an older luminance.
    auto photo = av::PixelBuffer::create(32, 16, av::PixelFormat::BGRA32);
    photo->fill(0, 0, 255, 255);
    auto sample = av::SampleBuffer::makeVideo(photo, MediaTime::make(2, 30));
    ASSERT_TRUE(readOnVideoProcessingQueue([&] { return camera->processVideoSampleBuffer(*sample); }));
    EXPECT_FALSE(grey->currentlyReceivingMonochromeInput());
    EXPECT_TRUE(near(readFramebuffer(*colour).at(4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(near(readFramebuffer(*afterGrey).at(4, 4), {54, 54, 54, 255}, 3));
}

// With the movie writer as its audio encoding target, the camera brings the microphone into its session, and the
// movie it records has the microphone's sound over the length of its pictures.
TEST_F(LumioCameraTest, AMovieRecordedFromTheCameraCarriesTheMicrophonesSound)
{
    auto camera = LumioVideoCamera::create();
    ASSERT_TRUE(camera);
    auto writer = makeLumio<LumioMovieWriter>(home() / "camera.mov", Size{640, 480});
    camera->addTarget(writer);
    camera->setAudioEncodingTarget(writer);
    ASSERT_TRUE(camera->microphone());
    EXPECT_TRUE(writer->hasAudioTrack());
    writer->startRecording();
    camera->startCameraCapture();
    auto& runLoop = dispatch::RunLoop::main();
    for (int tick = 0; tick < 60; ++tick) {
        runLoop.advance(1.0 / 30);
        onQueue([] {});
    }
    camera->stopCameraCapture();
    onQueue([] {});
    std::atomic<bool> finished{false};
    writer->finishRecordingWithCompletionHandler([&] { finished = true; });
    ASSERT_TRUE(waitFor(finished));
    ASSERT_EQ(writer->assetWriter()->status(), av::AssetWriter::Status::Completed);

    auto asset = av::Asset::create(home() / "camera.mov");
    const auto video = asset->tracksWithMediaType(av::MediaType::Video);
    const auto sound = asset->tracksWithMediaType(av::MediaType::Audio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0]->codecName(), "aac");
    // On a busy machine the camera drops a late frame or two, the last ones too, while the microphone's sound
    // runs on: the sound covers the pictures and lasts no longer than the two seconds recorded.
    const double pictures = video[0]->timeRange().duration.seconds();
    EXPECT_GT(pictures, 1.5);
    EXPECT_GE(sound[0]->timeRange().duration.seconds(), pictures - 0.15);
    EXPECT_LE(sound[0]->timeRange().duration.seconds(), 2 + 0.15);

    // Without a target the microphone leaves the session again.
    camera->setAudioEncodingTarget(nullptr);
    EXPECT_FALSE(camera->microphone());
    for (const auto& input : camera->captureSession()->inputs())
        EXPECT_NE(input->device()->mediaType(), av::MediaType::Audio);
}

}
