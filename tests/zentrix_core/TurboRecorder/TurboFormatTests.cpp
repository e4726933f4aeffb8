/*
 * Pins down the recorder's choices without a camera. These are the export size and rate for a
 * device class and resolution setting, the camera format picked for them, the times at which
 * thumbnails are taken, and how a thumbnail is scaled and turned upright. The catalogue test
 * chains deviceClassForMachine, turboExportSize and chooseTurboFormat over the simulated
 * catalogue's back lenses. It checks that the chosen frames, turned portrait, fill the movie with
 * a centred crop alone.
 */
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/simulation/DeviceCatalogue.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/TurboRecorder/TurboFormat.h"
#include "src/Classes/TurboRecorder/TurboThumbnails.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace turboformattests {

using av::CaptureDeviceFormat;
using av::CaptureDeviceFormatRef;
using av::FrameRateRange;

TEST(TurboExportSize, FollowsTheDeviceClassOrderAndTheResolutionSetting)
{
    struct Case {
        const char* machine;
        int deviceClass;
        int64_t scale;
        TurboExportSize size;
    };
    // By the rows of this table: settings 7 and -1 give 1280 x 720 at 240; setting 2 gives 3264 x
    // 2448 at 30; setting 1 gives 1920 x 1080 at 60 or 120 depending on class; setting 3 gives
    // 4032 x 3024 at 30 for some classes and 1280 x 720 at 240 for others.
    for (const Case& c : std::initializer_list<Case>{
             {"x86_64", 0, 3, {1280, 720, 240}},
             {"iPhone8,4", 12, 3, {1280, 720, 240}},   // compared before "iPhone8,2"
             {"iPhone8,4", 12, 1, {1920, 1080, 60}},
             {"iPhone8,2", 11, 3, {4032, 3024, 30}},
             {"iPhone8,1", 10, 1, {1920, 1080, 120}},
             {"iPhone5,3", 7, 2, {3264, 2448, 30}},
             {"iPad4,4", 22, 0, {1280, 720, 240}},
             {"iPhone9,1", 28, 3, {4032, 3024, 30}},
             {"iPhone14,4", 43, 1, {1920, 1080, 120}},
             {"iPhone15,3", 50, 3, {4032, 3024, 30}},
             {"iPhone15,4", 51, 3, {1280, 720, 240}},   // 51 to 58 are outside the high-resolution group
             {"iPhone17,2", 58, 1, {1920, 1080, 60}},
             {"iPhone16,1", 53, 2, {3264, 2448, 30}},
             {"iPhone16,1", 53, 7, {1280, 720, 240}},
             {"iPhone16,1", 53, -1, {1280, 720, 240}},
         }) {
        SCOPED_TRACE(std::string(c.machine) + " scale " + std::to_string(c.scale));
        EXPECT_EQ(deviceClassForMachine(c.machine), c.deviceClass);
        EXPECT_EQ(turboExportSize(c.deviceClass, c.scale), c.size);
    }
}

namespace {

// The height is 9/16 of the width, so 1280 gives 720 and 640 gives 360. Each listed rate becomes
// its own range from 1 to that rate. videoRange false gives the full-range pixel format, which the
// first case checks is passed over.
CaptureDeviceFormatRef format(int width, std::vector<double> maxRates, bool videoRange = true)
{
    CaptureDeviceFormat::Fields fields;
    fields.mediaSubType = videoRange ? av::pixelformat::BiPlanar420VideoRange : av::pixelformat::BiPlanar420FullRange;
    fields.dimensions = {width, width * 9 / 16};
    for (double rate : maxRates)
        fields.frameRateRanges.push_back(FrameRateRange{1, rate});
    return std::make_shared<const CaptureDeviceFormat>(fields);
}

}

TEST(TurboFormatChoice, TakesTheFirst420vFormatWithTheSmallestRateThatReachesTheWantedOne)
{
    const auto fullRange = format(1280, {240}, false);
    const auto wide60 = format(1280, {60});
    const auto wide240 = format(1280, {30, 240});
    const auto wide120 = format(1280, {120});
    const auto otherWide240 = format(1280, {240});
    const auto large = format(1920, {120});
    const auto active = format(640, {30});
    struct Case {
        const char* name;
        std::vector<CaptureDeviceFormatRef> formats;
        int width;
        int64_t fps;
        CaptureDeviceFormatRef chosen;
        int64_t chosenFps;
    };
    // Worked case: at width 1280 and 100 per second, otherWide240 and wide120 both reach the rate;
    // wide120 wins with the smaller top rate and records at 100. With no fit (wide60, large,
    // active), large is kept at its own top of 120.
    for (const Case& c : std::initializer_list<Case>{
             {"only 420v counts", {fullRange, wide240, large}, 1280, 240, wide240, 240},
             {"an exact rate is final", {wide240, wide120, otherWide240}, 1280, 120, wide120, 120},
             {"the smallest adequate rate", {otherWide240, large, wide120}, 1280, 100, wide120, 100},
             {"the earlier of equal rates", {otherWide240, wide240, large}, 1280, 200, otherWide240, 200},
             {"no match keeps the second-to-last, its rate lowered", {wide60, large, active}, 1280, 240, large, 120},
             {"one format falls back to the active one", {large}, 1280, 240, active, 30},
             {"no format at all", {}, 1280, 240, active, 30},
         }) {
        SCOPED_TRACE(c.name);
        // The active format is the fallback: with one unsuitable format or none, the choice is
        // active at its top rate of 30.
        const TurboFormatChoice choice = chooseTurboFormat(c.formats, active, c.width, c.fps);
        EXPECT_EQ(choice.format, c.chosen);
        EXPECT_EQ(choice.fps, c.chosenFps);
    }
}

// Every back lens the lens button steps to, on every phone of the catalogue and at every resolution setting, records
// at a rate its chosen format reaches, and its frames (turned portrait, as the connection delivers them) fill the
// movie scaled alike both ways, centred: where the lens has no format of the movie's size and rate (the iPad Pro's
// ultra-wide camera), their overhang is cut off rather than the picture squeezed.
TEST(TurboFormatChoice, EveryBackLensOfTheCatalogueFillsTheMovieInItsOwnProportionsAtARateItReaches)
{
    int lenses = 0, cut = 0;
    bool iPadUltraWideCut = false;
    for (const std::string& machine : av::DeviceCatalogue::knownMachineIdentifiers()) {
        const av::PhoneModel phone = av::DeviceCatalogue::model(machine);
        for (const av::CameraDescription& lens : phone.cameras) {
            using av::DeviceType;
            // Only back lenses of the wide, telephoto and ultra-wide kinds are checked and
            // counted.
            if (lens.position != av::DevicePosition::Back
                || (lens.type != DeviceType::BuiltInWideAngleCamera && lens.type != DeviceType::BuiltInTelephotoCamera
                    && lens.type != DeviceType::BuiltInUltraWideCamera))
                continue;
            ++lenses;
            for (int64_t setting = 0; setting <= 3; ++setting) {
                SCOPED_TRACE(machine + " " + lens.localizedName + ", resolution setting " + std::to_string(setting));
                const TurboExportSize size = turboExportSize(deviceClassForMachine(machine), setting);
                const TurboFormatChoice choice =
                    chooseTurboFormat(lens.formats, lens.formats.at(lens.defaultFormatIndex), size.width, size.fps);
                ASSERT_TRUE(choice.format);
                EXPECT_GT(choice.fps, 0);
                EXPECT_LE(double(choice.fps), choice.format->highestFrameRate());
                // Width and height are swapped because frames arrive turned portrait; a 1920 x
                // 1080 format delivers 1080 x 1920 frames.
                const av::Dimensions frame{choice.format->dimensions().height, choice.format->dimensions().width};
                // The movie is portrait too, so its width is size.height: a 1280 x 720 export is
                // filled as 720 x 1280.
                const av::PictureRegion kept = av::aspectFillRegion(frame.width, frame.height, size.height, size.width);
                EXPECT_GE(kept.x, 0);
                EXPECT_GE(kept.y, 0);
                EXPECT_LE(std::abs(frame.width - kept.width - 2 * kept.x), 2);
                EXPECT_LE(std::abs(frame.height - kept.height - 2 * kept.y), 2);
                const double widthScale = double(size.height) / kept.width,
                             heightScale = double(size.width) / kept.height;
                // Equal scales mean no squeezing. A 3024 x 4032 frame filling 720 x 1280 passes
                // with a kept width of 2268 at x 378, since 720 / 2268 and 1280 / 4032 are both
                // about 0.3175.
                EXPECT_NEAR(widthScale / heightScale, 1, 0.01);
                if (kept.width != frame.width || kept.height != frame.height) {
                    ++cut;
                    // Notes whether the iPad13,4 ultra-wide lens at setting 0 was cropped; the
                    // final check requires that it was.
                    iPadUltraWideCut = iPadUltraWideCut
                        || (machine == "iPad13,4" && lens.type == DeviceType::BuiltInUltraWideCamera && setting == 0);
                }
            }
        }
    }
    // A count above 50 makes a shrunken catalogue fail, and a cut count above 0 shows the crop
    // branch was reached.
    EXPECT_GT(lenses, 50);
    EXPECT_GT(cut, 0);
    EXPECT_TRUE(iPadUltraWideCut);
}

TEST(TurboThumbnails, LieAtEighthsOfTheMovie)
{
    struct Case {
        double duration;
        std::vector<double> seconds;
    };
    // Each expected time is i × duration / 8, rounded down to a multiple of 0.125 s. For 2.5 s, i
    // = 1 gives 0.3125, kept as 0.25; for 0.3 s, the first four times round down to 0.
    for (const Case& c : std::initializer_list<Case>{
             {10, {0, 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75}},
             {2.5, {0, 0.25, 0.625, 0.875, 1.25, 1.5, 1.875, 2.125}},
             {0.9, {0, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75}},
             {0.3, {0, 0, 0, 0, 0.125, 0.125, 0.125, 0.25}},
         }) {
        for (int i = 0; i < turbothumbnails::count; ++i)
            EXPECT_DOUBLE_EQ(turbothumbnails::timeOf(i, c.duration).seconds(), c.seconds[size_t(i)])
                << c.duration << " #" << i;
    }
}

TEST(TurboThumbnails, AreUprightForEveryOrientation)
{
    // A portrait frame, red above and blue below.
    Bitmap bitmap(20, 40);
    // Channel 0 is full in the upper 20 rows and channel 2 in the lower 20, with alpha opaque
    // everywhere.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* pixel = bitmap.pixel(x, y);
            pixel[0] = y < 20 ? 255 : 0;
            pixel[1] = 0;
            pixel[2] = y < 20 ? 0 : 255;
            pixel[3] = 255;
        }
    const Image frame(std::move(bitmap));
    struct Case {
        int64_t orientation;
        int width, height;
        Point red, blue;   // where the top and the bottom of the scene end up
    };
    // At scale 0.5 the 20 x 40 frame becomes 10 x 20 for orientations 0, 1 and 2, and 20 x 10 when
    // turned for 3 and 4. The sampled points sit away from the middle, where the two halves meet.
    for (const Case& c : std::initializer_list<Case>{
             {1, 10, 20, {5, 2}, {5, 17}},
             {0, 10, 20, {5, 2}, {5, 17}},   // unknown counts as portrait
             {2, 10, 20, {5, 2}, {5, 17}},
             {3, 20, 10, {2, 5}, {17, 5}},   // turned a quarter left: the top goes left
             {4, 20, 10, {17, 5}, {2, 5}},
         }) {
        SCOPED_TRACE(c.orientation);
        const Image thumbnail = turbothumbnails::resizeImage(frame, InterpolationQuality::None, 0.5, c.orientation);
        ASSERT_EQ(thumbnail.pixelWidth(), c.width);
        ASSERT_EQ(thumbnail.pixelHeight(), c.height);
        const Result<BitmapRef> pixels = thumbnail.bitmap();
        ASSERT_TRUE(pixels.ok());
        EXPECT_GT((*pixels)->pixel(int(c.red.x), int(c.red.y))[0], 200);
        EXPECT_GT((*pixels)->pixel(int(c.blue.x), int(c.blue.y))[2], 200);
    }
}

}
