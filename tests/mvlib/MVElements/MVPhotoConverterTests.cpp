/*
 * Checks MVPhotoConverter and AVAssetUtils through small images and files made in a TempHome.
 * Images in each of the eight orientations are converted and compared, pixel by pixel, with the
 * platform's own upright resize of the same source, optionally with every colour channel inverted.
 * Further tests cover a per-model size cap, a single completion for empty input, photo jobs that
 * report 0 or 1 to a delegate, the fixed temporary paths of a convert item, and orientation codes
 * read from affine transforms. Every conversion completes on the main run loop, so each check
 * first runs that loop until the callback has fired.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageScaling.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/AVAssetUtils.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPhotoConverter.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>

namespace mvphotoconvertertests {

namespace {

// Eight distinct colours in a 4 x 2 bitmap, so that any turn or flip shows.
Image pattern(ImageOrientation orientation)
{
    // Each pixel takes its red from x (0, 80, 160, 240) and its green from y (0, 200), so all
    // eight differ and a turn or flip moves at least one of them, e.g. pixel 3,1 is 240, 200, 75,
    // 255.
    Bitmap bitmap(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            p[0] = uint8_t(x * 80), p[1] = uint8_t(y * 200), p[2] = uint8_t(255 - x * 60), p[3] = 255;
        }
    return Image(std::move(bitmap), orientation);
}

std::array<int, 4> pixelOf(const Image& image, int x, int y)
{
    const uint8_t* p = (*image.bitmap())->pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// `result` is `source` turned upright, each colour channel inverted when asked.
void expectUprightPixels(const Image& result, const Image& source, bool inverted = false)
{
    // The reference is the library's own upright resize at the source's size(), so the test holds
    // the converter to the same rotation rules rather than hand-turned pixels.
    const Image expected = imageResizedUpright(source, int(source.size().width), int(source.size().height)).value();
    ASSERT_TRUE(result);
    EXPECT_EQ(result.orientation(), ImageOrientation::Up);
    ASSERT_EQ(result.pixelWidth(), expected.pixelWidth());
    ASSERT_EQ(result.pixelHeight(), expected.pixelHeight());
    for (int y = 0; y < expected.pixelHeight(); ++y)
        for (int x = 0; x < expected.pixelWidth(); ++x) {
            const auto a = pixelOf(result, x, y), b = pixelOf(expected, x, y);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(a[c], inverted && c < 3 ? 255 - b[c] : b[c], 2) << "pixel " << x << "," << y;
        }
}

Image convert(const std::shared_ptr<MVPhotoConverter>& converter, Image image, int* calls = nullptr)
{
    std::optional<Image> result;
    // The callback fills an optional, so a completion that never comes leaves it empty, and the
    // optional also tells a completion with a null image apart from no completion.
    converter->convertImageReleasing(std::move(image), [&](Image converted) {
        if (calls)
            ++*calls;
        result = std::move(converted);
    });
    // If the loop gives up waiting, the expectation fails and an empty Image is returned, so the
    // caller's own checks fail too.
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] { return result.has_value(); }));
    return result.value_or(Image());
}

class Recorder : public MVConverterDelegate {
public:
    // Each end result is appended in order, so the caller reads the newest from the back after
    // comparing the size with its count before the run.
    void converterEnded(MVConverter&, int result) override { results.push_back(result); }
    std::vector<int> results;
};

using MVPhotoConverterTest = TempHome;

TEST_F(MVPhotoConverterTest, EveryOrientationComesBackUpright)
{
    // A fresh converter for each of the eight orientation values, so no state carries over between
    // them.
    for (int o = 0; o < 8; ++o) {
        const auto orientation = ImageOrientation(o);
        SCOPED_TRACE(o);
        const Image source = pattern(orientation);
        expectUprightPixels(convert(MVPhotoConverter::create(), source), source);
    }
}

// A grid hands its thumbnails to one converter one after another without waiting: each comes back upright, through
// the filter, as its own picture (the shared graph mixes none of them up), and an empty one comes back null.
TEST_F(MVPhotoConverterTest, ThumbnailsHandedInARowComeBackEachAsItsOwnConversion)
{
    auto converter = MVPhotoConverter::create();
    converter->setFilter(makeLumio<LumioColorInvertFilter>());
    std::vector<Image> sources;
    for (int o = 0; o < 8; ++o)
        sources.push_back(pattern(ImageOrientation(o)));
    // The empty image comes last, so the loop below can check every earlier slot against its
    // source.
    sources.push_back(Image());
    std::vector<std::optional<Image>> results(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        converter->convertThumbnail(sources[i], [&results, i](Image image) { results[i] = std::move(image); });
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
        [&] { return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); }); }));

    // The empty source's result is checked as a null image, not as a missing completion, which the
    // wait above has already ruled out.
    EXPECT_FALSE(*results.back());
    for (size_t i = 0; i + 1 < sources.size(); ++i) {
        SCOPED_TRACE(i);
        expectUprightPixels(*results[i], sources[i], true);
    }
}

TEST_F(MVPhotoConverterTest, TheCapFollowsTheModelAndKeepsTheAspect)
{
    struct Case {
        const char* model;
        float cap;
    };
    // Each model string maps to the cap shown; "iPhoneX", which has no comma, is expected to get
    // 2048.
    for (auto [model, cap] : std::initializer_list<Case>{{"iPhone4,1", 2048},
                                                         {"iPhone15,2", 4096},
                                                         {"iPad2,5", 2048},
                                                         {"iPad3,1", 4096},
                                                         {"iPod5,1", 2048},
                                                         {"iPod4,1", 1024},
                                                         {"iPod7,1", 4096},
                                                         {"x86_64", 4096},
                                                         {"iPhoneX", 2048}})
        EXPECT_EQ(MVPhotoConverter::getMaxSize(model), cap) << model;

    // The variable stands in the model "iPod4,1" with its 1024 cap, so a 1025 x 10 bitmap must
    // come back 1024 wide, its height at most 10 (10 * 1024 / 1025 is just under 10); it is unset
    // at once so no later test sees it.
    setenv("ZENTRIX_MACHINE", "iPod4,1", 1);
    const Image result = convert(MVPhotoConverter::create(), Image(Bitmap(1025, 10)));
    unsetenv("ZENTRIX_MACHINE");
    ASSERT_TRUE(result);
    EXPECT_EQ(result.pixelWidth(), 1024);
    EXPECT_LE(result.pixelHeight(), 10);
}

TEST_F(MVPhotoConverterTest, NothingToConvertCompletesOnceWithNoImage)
{
    // Both a default Image and a zero by zero bitmap count as nothing to convert.
    for (Image image : {Image(), Image(Bitmap(0, 0))}) {
        int calls = 0;
        EXPECT_FALSE(convert(MVPhotoConverter::create(), image, &calls));
        // Draining after the first completion gives a second one the chance to show; the count
        // must still be one.
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(MVPhotoConverterTest, AJobWritesItsJpegOrReportsFailure)
{
    // With the manual clock at 0, runClockUntil moves time in 0.01 s steps until a result arrives,
    // and -1 comes back if none does.
    dispatch::RunLoop::main().useManualClock(0);
    auto recorder = std::make_shared<Recorder>();
    auto run = [&](const std::filesystem::path& source, const std::filesystem::path& target) {
        auto converter = MVPhotoConverter::create();
        auto item = std::make_shared<MVConvertItem>();
        item->setItemType(MVConvertItem::photoJob);
        item->setSourceURL(source);
        item->setTargetURL(target);
        converter->setConvertItem(item);
        converter->setDelegate(recorder);
        const size_t before = recorder->results.size();
        converter->start();
        runClockUntil([&] { return recorder->results.size() > before; }, 0.01);
        return recorder->results.size() > before ? recorder->results.back() : -1;
    };
    const auto source = home() / "in.png";
    ASSERT_TRUE(files::writeAtomically(source, imagePNGRepresentation(pattern(ImageOrientation::Up)).value()));
    // A source that does not exist reports 1, failure.
    EXPECT_EQ(run(home() / "missing.png", home() / "out" / "a.jpg"), 1);
    std::filesystem::create_directories(home() / "out");
    // A three-byte file already at the target must not stop the job: it ends with 0 and the target
    // then decodes as the 4-pixel-wide pattern.
    ASSERT_TRUE(files::writeAtomically(home() / "out" / "b.jpg", plist::Data{1, 2, 3}));
    EXPECT_EQ(run(source, home() / "out" / "b.jpg"), 0);
    EXPECT_EQ(Image::decode(files::readFile(home() / "out" / "b.jpg", kTestFileBytes).value()).value().pixelWidth(), 4);
    // A target inside a file cannot be written: a failure, not a success.
    EXPECT_EQ(run(source, home() / "out" / "b.jpg" / "c.jpg"), 1);
    dispatch::RunLoop::main().useRealClock();
}

TEST_F(MVPhotoConverterTest, JobPlacesAreMadeOnceInsideTheTemporaryFolder)
{
    MVConvertItem item;
    item.setItemType(MVConvertItem::photoJob);
    // The temporary folder sits inside a folder named "mvlib", the two working files go inside it,
    // and asking again gives the same path.
    const auto temp = item.tempURL();
    EXPECT_EQ(temp.parent_path().filename(), "mvlib");
    EXPECT_EQ(item.sourceLinkURL(), temp / "sl.img");
    EXPECT_EQ(item.targetTempURL(), temp / "tt.img");
    EXPECT_EQ(item.tempURL(), temp);
}

TEST(AVAssetUtils, OrientationComesFromTheRotationPartOfTheTransform)
{
    struct Case {
        AffineTransform transform;
        int code;
    };
    // Translation is ignored, so a quarter turn gives 3 whether it moves by 1080, 0 or by 5, 7; a
    // rotation part slightly off, such as 0.0001, gives 1, as does a default transform.
    for (auto [transform, code] : std::initializer_list<Case>{{{0, 1, -1, 0, 1080, 0}, 3},
                                                              {{0, 1, -1, 0, 5, 7}, 3},
                                                              {{0.0001, 1, -1, 0, 0, 0}, 1},
                                                              {{0, -1, 1, 0, 0, 0}, 4},
                                                              {{-1, 0, 0, -1, 0, 0}, 2},
                                                              {{}, 1}})
        EXPECT_EQ(AVAssetUtils::orientationOfTransform(transform), code);
    // Code 4 with a 1920 x 1080 size translates by the width, 1920, code 3 by the height, 1080,
    // and code 9 falls back to identity.
    EXPECT_EQ(AVAssetUtils::transformForOrientation(4, {1920, 1080}), (AffineTransform{0, -1, 1, 0, 0, 1920}));
    EXPECT_EQ(AVAssetUtils::transformForOrientation(3, {1920, 1080}), (AffineTransform{0, 1, -1, 0, 1080, 0}));
    EXPECT_EQ(AVAssetUtils::transformForOrientation(9, {1920, 1080}), AffineTransform::identity());
}

TEST_F(MVPhotoConverterTest, AnAssetWithoutVideoIsOneByOneAndUpright)
{
    // The asset's file does not exist, so it has no video track and each query must fall back to
    // its neutral answer.
    auto asset = av::Asset::create(home() / "no-such.mov");
    EXPECT_EQ(AVAssetUtils::dimentionsOfAsset(*asset, true), (Size{1, 1}));
    EXPECT_EQ(AVAssetUtils::orientationOfAsset(*asset), 1);
    EXPECT_EQ(AVAssetUtils::transformOfAsset(*asset), AffineTransform::identity());
    EXPECT_TRUE(AVAssetUtils::metadataOfAsset(*asset).empty());
}

}

}
