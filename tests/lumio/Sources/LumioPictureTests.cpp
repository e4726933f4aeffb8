/*
 * Tests that a LumioPicture source delivers a fixed image to recording targets, filters, filter
 * groups and pipelines. They also check that what those read back keeps its pixels, size,
 * orientation and scale. Processing runs on a queue, so several tests drain it with onQueue([] {})
 * before checking results. testImage builds a 3 x 2 picture with three colours at known places,
 * and expectTestImage checks those places, so a flipped row order or a wrong size fails a pixel
 * check.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterPipeline.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLowPassFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/support/HangLimit.h"

namespace lumiopicturetests {

namespace {

// A 3 x 2 image: a red top row, a blue bottom row, a green pixel at the top right.
Image testImage(ImageOrientation orientation = ImageOrientation::Up, double scale = 1)
{
    Bitmap bitmap(3, 2);
    for (int x = 0; x < 3; ++x) {
        uint8_t* top = bitmap.pixel(x, 0);
        uint8_t* bottom = bitmap.pixel(x, 1);
        // Each pixel is four bytes in red, green, blue, alpha order, the order pixelOf reads back:
        // the top row gets red with full alpha, the bottom row blue with full alpha.
        top[0] = 255, top[3] = 255;
        bottom[2] = 255, bottom[3] = 255;
    }
    uint8_t* green = bitmap.pixel(2, 0);
    // The top right pixel already has red and alpha 255 from the loop; clearing red and setting
    // green turns it green while keeping its alpha.
    green[0] = 0, green[1] = 255;
    return Image(std::move(bitmap), orientation, scale);
}

Rgba pixelOf(const Image& image, int x, int y)
{
    // The Result is dereferenced without a check, so callers confirm the image and its size first,
    // as expectTestImage does before its reads.
    Result<BitmapRef> bitmap = image.bitmap();
    const uint8_t* p = (*bitmap)->pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void expectTestImage(const Image& image)
{
    // An ASSERT here ends only this helper, so a missing or wrongly sized image skips the pixel
    // reads instead of reading outside the bitmap.
    ASSERT_TRUE(image);
    ASSERT_EQ(image.pixelWidth(), 3);
    ASSERT_EQ(image.pixelHeight(), 2);
    // Red at (0, 0) and blue at (1, 1) show the rows were not flipped; green at (2, 0) shows the
    // columns were not mirrored.
    EXPECT_TRUE(near(pixelOf(image, 0, 0), {255, 0, 0, 255})) << "the first row comes back first";
    EXPECT_TRUE(near(pixelOf(image, 2, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixelOf(image, 1, 1), {0, 0, 255, 255}));
}

}

// While the first frame is held inside the target the picture is busy: a second request returns
// false and runs its handler at once on the caller's thread, and only the first and third frames
// reach the target.
TEST(LumioPicture, ABusyPictureAnswersNoAndRunsItsCallbackAtOnce)
{
    auto picture = makeLumio<LumioPicture>(testImage());
    auto target = std::make_shared<RecordingTarget>();
    // frameStarted tells the test the first frame reached the target; releaseFrame keeps it there
    // so the picture stays busy. Waits are bounded by hangLimit, so a deadlock fails instead of
    // hanging.
    dispatch::Semaphore frameStarted, releaseFrame;
    target->m_onFrame = [&](const RecordingTarget::Frame&) {
        frameStarted.signal();
        releaseFrame.wait(hangLimit);
    };
    picture->addTarget(target);

    dispatch::Semaphore firstDone;
    EXPECT_TRUE(picture->processImageWithCompletionHandler([&] { firstDone.signal(); }));
    ASSERT_TRUE(frameStarted.wait(hangLimit));
    bool secondRan = false;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id secondRanOn;
    EXPECT_FALSE(picture->processImageWithCompletionHandler([&] {
        secondRan = true;
        secondRanOn = std::this_thread::get_id();
    }));
    EXPECT_TRUE(secondRan) << "the dropped request's callback runs before the call returns";
    EXPECT_EQ(secondRanOn, caller);

    releaseFrame.signal();
    ASSERT_TRUE(firstDone.wait(hangLimit));
    // Left in place, the callback would make the third frame wait on releaseFrame, which was
    // signalled only once.
    target->m_onFrame = nullptr;
    EXPECT_TRUE(picture->processImageWithCompletionHandler(nullptr)) << "free again once the first is through";
    // Draining the queue lets the third frame land before the count; two frames, because the
    // dropped request never reached the target.
    onQueue([] {});
    ASSERT_EQ(target->m_frames.size(), 2u);
    EXPECT_TRUE(target->m_frames[0].time.isIndefinite());
}

TEST(LumioPicture, ConservesMemoryForPicturesLargerThanAThousandPixels)
{
    // Each pair is a width and the expected number of conserve-memory calls: 1000 pixels wide
    // gives none and 1001 gives one, so the switch lies strictly above a thousand.
    for (auto [width, conserves] : std::initializer_list<std::pair<int, int>>{{1000, 0}, {1001, 1}}) {
        auto picture = makeLumio<LumioPicture>(Image(Bitmap(width, 2)));
        auto target = std::make_shared<RecordingTarget>();
        picture->addTarget(target);
        picture->processImage();
        onQueue([] {});
        EXPECT_EQ(target->m_conserveMemoryCount, conserves) << width;
        ASSERT_FALSE(target->m_sizes.empty());
        // The size the target last received is the picture's own either way.
        EXPECT_EQ(target->m_sizes.back(), (Size{double(width), 2}));
    }
}

TEST(LumioPicture, ALargePictureGoesThroughAFilterThatFeedsItselfBack)
{
    // The low pass filter blends each frame with its own previous output, a cycle among its stages.
    // Large enough for the picture to conserve memory: the group's last stage, whose only target is the stage fed
    // back, still holds the frame when it is read back.
    auto lowPass = makeLumio<LumioLowPassFilter>();
    // Every pixel has one colour, so however the filter weighs a frame against its previous output
    // the blend stays that colour; 1200 wide is above the thousand-pixel threshold.
    Bitmap flat(1200, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 1200; ++x) {
            uint8_t* p = flat.pixel(x, y);
            p[0] = 200, p[1] = 100, p[2] = 40, p[3] = 255;
        }
    }
    auto picture = makeLumio<LumioPicture>(Image(std::move(flat)));
    picture->addTarget(lowPass);
    picture->processImage();
    onQueue([] {});
    const Image result = lowPass->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    ASSERT_EQ(result.pixelWidth(), 1200);
    // A middle pixel matching the input shows the frame came through the feedback cycle intact.
    EXPECT_TRUE(near(pixelOf(result, 600, 2), {200, 100, 40, 255}));
}

// A target added after a frame was processed receives that frame inside addTarget itself, with no
// queue drain; after removeAllTargets the picture replays nothing to new targets.
TEST(LumioPicture, ALateTargetCatchesUpUntilTheTargetsAreRemoved)
{
    auto picture = makeLumio<LumioPicture>(testImage());
    auto early = std::make_shared<RecordingTarget>();
    picture->addTarget(early);
    picture->processImage();
    auto late = std::make_shared<RecordingTarget>();
    picture->addTarget(late);
    EXPECT_EQ(late->m_frames.size(), 1u);

    picture->removeAllTargets();
    auto afterRemoval = std::make_shared<RecordingTarget>();
    picture->addTarget(afterRemoval);
    EXPECT_TRUE(afterRemoval->m_frames.empty());
}

TEST(LumioPicture, SmoothScalingKeepsTheReportedSize)
{
    // With the extra true argument, both the picture and the filter must still report the image's
    // own 3 x 2.
    auto picture = makeLumio<LumioPicture>(testImage(), true);
    auto filter = makeLumio<LumioFilter>();
    picture->addTarget(filter);
    picture->processImage();
    onQueue([] {});
    EXPECT_EQ(picture->outputImageSize(), (Size{3, 2}));
    EXPECT_EQ(filter->outputFrameSize(), (Size{3, 2}));
}

TEST(LumioReadBack, CopiesOrReadsThePixelBufferWithTheInputsRowOrder)
{
    // Runs once with a plain read-back and once after prepareForImageCapture; both must return the
    // rows in input order.
    for (bool prepared : {false, true}) {
        auto picture = makeLumio<LumioPicture>(testImage());
        auto filter = makeLumio<LumioFilter>();
        if (prepared)
            filter->prepareForImageCapture();
        picture->addTarget(filter);
        picture->processImage();
        // Left is asked for, yet the image reports Up and its pixels match the input unrotated.
        Image image = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Left);
        SCOPED_TRACE(prepared ? "prepared" : "copied");
        expectTestImage(image);
        EXPECT_EQ(image.orientation(), ImageOrientation::Up) << "the orientation does not change the pixels";

        picture->processImage();   // drawing goes on while an image lives
        // A frame drawn while the first read-back image is alive must not disturb the next
        // read-back.
        expectTestImage(filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up));
    }
}

TEST(LumioReadBack, FilteringAnImageKeepsItsOrientationAndScale)
{
    // A one-stage group: the same filter is its only member, its initial filter and its terminal
    // filter.
    auto group = makeLumio<LumioFilterGroup>();
    auto stage = makeLumio<LumioFilter>();
    group->addFilter(stage);
    group->setInitialFilters({stage});
    group->setTerminalFilter(stage);

    // Filtering a standalone image keeps that image's Right orientation and scale of 2.
    Image filtered = group->imageByFilteringImage(testImage(ImageOrientation::Right, 2));
    expectTestImage(filtered);
    EXPECT_EQ(filtered.orientation(), ImageOrientation::Right);
    EXPECT_EQ(filtered.scale(), 2);

    auto picture = makeLumio<LumioPicture>(testImage());
    picture->addTarget(group);
    picture->processImage();
    // The thumb read-back takes the asked orientation but reports scale 1.
    Image thumb = group->ThumbImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Down);
    expectTestImage(thumb);
    EXPECT_EQ(thumb.scale(), 1);
    EXPECT_EQ(thumb.orientation(), ImageOrientation::Down);

    EXPECT_FALSE(makeLumio<LumioFilterGroup>()->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up))
        << "no terminal stage: no image";
    EXPECT_FALSE(makeLumio<LumioFilter>()->newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up))
        << "nothing drawn yet";
}

TEST(LumioReadBack, WithoutAnOrientationTheDeviceOrientationIsUsed)
{
    auto picture = makeLumio<LumioPicture>(testImage());
    auto filter = makeLumio<LumioFilter>();
    auto pipeline = makeLumio<LumioFilterPipeline>(std::vector<std::shared_ptr<LumioOutput>>{filter}, picture, nullptr);
    picture->processImage();

    // The device is shared by the whole process, so its orientation is saved here and restored
    // after the cases.
    ui::Device& device = ui::Device::current();
    const ui::DeviceOrientation held = device.orientation();
    using D = ui::DeviceOrientation;
    using I = ImageOrientation;
    struct Case {
        D device;
        I image;
    };
    // Portrait and upside-down portrait give Up and Down, the two landscapes Left and Right, and
    // face up, face down and unknown fall back to Up; the filter and the pipeline must agree.
    for (const Case& c : std::initializer_list<Case>{{D::Portrait, I::Up},
                                                     {D::PortraitUpsideDown, I::Down},
                                                     {D::LandscapeLeft, I::Left},
                                                     {D::LandscapeRight, I::Right},
                                                     {D::FaceUp, I::Up},
                                                     {D::FaceDown, I::Up},
                                                     {D::Unknown, I::Up}}) {
        device.setOrientation(c.device);
        const Image image = filter->imageFromCurrentlyProcessedOutput();
        expectTestImage(image);
        EXPECT_EQ(image.orientation(), c.image) << int(c.device);
        EXPECT_EQ(pipeline->currentFilteredFrame().orientation(), c.image) << int(c.device);
    }
    device.setOrientation(held);
    expectTestImage(filter->newCGImageFromCurrentlyProcessedOutput());
    expectTestImage(pipeline->newCGImageFromCurrentFilteredFrame());
    // A pipeline built with an empty filter list has no current frame.
    EXPECT_FALSE(makeLumio<LumioFilterPipeline>(std::vector<std::shared_ptr<LumioOutput>>{}, picture, nullptr)
                     ->currentFilteredFrame())
        << "no filters: no frame";
}

}
