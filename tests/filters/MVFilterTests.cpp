/*
 * Checks how MVFilter groups chain their Lumio stages: the adjust stage alone, a named class
 * placed in front of it, sepia tint stages, and overlay pictures blended into the chain. Tests
 * inspect stage order through filterAtIndex and target links. They check output by running the
 * ramp photo or a flat grey through the whole group. Overlay tests pick pictures through a
 * scripted random source and flush the video processing queue before counting completions.
 */
#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "tests/filters/FilterTestSupport.h"

namespace mvfiltertests {

namespace {

// The stage at index as type T, or null when that stage is of another type.
template<class T>
std::shared_ptr<T> stageAs(const MVFilter& filter, size_t index)
{
    return std::dynamic_pointer_cast<T>(filter.filterAtIndex(index));
}

// A 2 by 2 picture with every byte, alpha included, set to shade.
std::shared_ptr<LumioPicture> pictureOf(uint8_t shade)
{
    Bitmap bitmap(2, 2);
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), shade);
    return makeLumio<LumioPicture>(Image(std::move(bitmap)));
}

}

// A bare group has one stage, the adjust filter, which is both first and last. prepareFilters on
// an empty list gives null, and the ramp passes through within one level.
TEST(MVFilter, PlainGroupPassesItsInputThroughTheAdjustStageAlone)
{
    auto filter = MVFilter::make();
    ASSERT_EQ(filter->filterCount(), 1);
    EXPECT_EQ(filter->terminalFilter(), filter->adjustFilter());
    EXPECT_EQ(filter->initialFilters(), std::vector<std::shared_ptr<LumioOutput>>{filter->adjustFilter()});
    EXPECT_EQ(filter->prepareFilters({}), nullptr);
    ASSERT_FALSE(filter->initialFilters().empty());
    EXPECT_EQ(filter->initialFilters().front(), filter->adjustFilter());
    const Image photo = rampPhoto();
    EXPECT_LE(largestDifference(filtered(*filter, photo), photo), 1);
}

TEST(MVFilter, NamedClassIsWrappedInFrontOfTheAdjustStage)
{
    // Even an empty name wraps a clear filter in front. Stage 0 stays the adjust stage, and the
    // wrapped class sits at index 1, comes first in the chain and targets the adjust stage.
    auto filter = MVFilter::withBaseFilterClassName("");
    ASSERT_EQ(filter->filterCount(), 2);
    EXPECT_TRUE(stageAs<LumioClearFilter>(*filter, 1));
    ASSERT_FALSE(filter->initialFilters().empty());
    EXPECT_EQ(filter->initialFilters().front(), filter->filterAtIndex(1));
    EXPECT_TRUE(filter->filterAtIndex(1)->hasTarget(filter->adjustFilter()));

    auto invert = MVFilter::withBaseFilterClassName("LumioColorInvertFilter");
    const Image out = filtered(*invert, rampPhoto());
    // Inverting the ramp's top-left red of 10 must give 245.
    EXPECT_EQ(pixelAt(out, 0, 0)[0], 255 - pixelAt(rampPhoto(), 0, 0)[0]);

    // A name no table has leaves the group a pass-through (and says so in the log).
    EXPECT_EQ(MVFilter::withBaseFilterClassName("NSFileManager")->filterCount(), 1);
}

TEST(MVFilter, SepiaCodesChooseTheTint)
{
    // Mid-grey through the tint comes out as the tint's own colour.
    Bitmap grey(4, 4);
    for (size_t i = 0; i < grey.pixels.size(); ++i)
        grey.pixels[i] = i % 4 == 3 ? 255 : 128;
    struct Case {
        int32_t sepia;
        int stages;
        std::array<int, 3> colour;
    };
    // Sepia 0 adds no tint stage and leaves grey at 128. Codes 1 to 3 add a third stage, and codes
    // 2 and 3 give the same tint.
    for (const Case& c : {Case{0, 2, {128, 128, 128}}, Case{1, 3, {153, 77, 26}}, Case{2, 3, {38, 128, 179}},
                          Case{3, 3, {38, 128, 179}}}) {
        auto filter = MVFilter::withBaseFilterClassName("LumioClearFilter", 1.0f, c.sepia);
        EXPECT_EQ(filter->filterCount(), c.stages) << c.sepia;
        auto out = pixelAt(filtered(*filter, Image(grey)), 1, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[size_t(i)], c.colour[size_t(i)], 3) << "sepia " << c.sepia << " channel " << i;
    }
    // The float after the class name becomes the adjust stage's saturation. With sepia 1 the tint
    // stage at index 2 is a monochrome filter.
    auto variant = MVFilter::withBaseFilterClassName("LumioClearFilter", 0.4f, 1);
    EXPECT_DOUBLE_EQ(variant->adjustFilter()->saturation(), double(0.4f));
    EXPECT_TRUE(stageAs<LumioMonochromeFilter>(*variant, 2));
}

TEST(MVFilter, OverlayGroupBlendsTheChainWithThePicture)
{
    auto clear = makeLumio<LumioClearFilter>();
    // With overlays the chain is rerouted: the clear stage feeds the blender instead of the adjust
    // stage, and the blender feeds the adjust stage. The first picture starts as the overlay.
    auto filter = MVFilter::withOverlays({pictureOf(0), pictureOf(255)}, {clear}, 1.0f);
    ASSERT_TRUE(filter->overlayBlender());
    EXPECT_FALSE(clear->hasTarget(filter->adjustFilter()));
    EXPECT_TRUE(clear->hasTarget(filter->overlayBlender()));
    EXPECT_TRUE(filter->overlayBlender()->hasTarget(filter->adjustFilter()));
    ASSERT_FALSE(filter->overlays().empty());
    EXPECT_EQ(filter->overlay(), filter->overlays()[0]);
    EXPECT_EQ(filter->prevOverlayIndex(), 0);
}

TEST(MVFilter, TwoOverlaysAlternateStrictly)
{
    auto filter = MVFilter::withOverlays({pictureOf(0), pictureOf(255)}, {makeLumio<LumioClearFilter>()}, 1.0f);
    // Draws that would pick the current picture again are moved on to the other one.
    filter->setRandomSource(std::make_shared<ScriptedRandomSource>(std::vector<uint32_t>{0, 0, 1, 1, 7, 8}));
    std::vector<int32_t> chosen;
    // Starting on picture 0, the first draw of 0 would repeat it and is moved to 1. The next 0 and
    // the first 1 stand, and the second 1 is moved to 0, giving 1, 0, 1, 0 so far.
    for (int i = 0; i < 6; ++i) {
        int completions = 0;
        filter->updateOverlayWithCompletion([&] { ++completions; });
        // The update finishes on the video processing queue, so an empty synchronous job waits for
        // it before counting.
        runSynchronouslyOnVideoProcessingQueue([] {});
        EXPECT_EQ(completions, 1);
        chosen.push_back(filter->prevOverlayIndex());
        EXPECT_EQ(filter->overlay(), filter->overlays()[size_t(chosen.back())]);
    }
    EXPECT_EQ(chosen, (std::vector<int32_t>{1, 0, 1, 0, 1, 0}));
}

TEST(MVFilter, OverlayUpdateCompletesOnceWithOnePictureOrNone)
{
    // A single picture can only stay the overlay, yet the completion still runs once.
    auto single = MVFilter::withOverlays({pictureOf(128)}, {makeLumio<LumioClearFilter>()}, 1.0f);
    int completions = 0;
    single->updateOverlayWithCompletion([&] { ++completions; });
    runSynchronouslyOnVideoProcessingQueue([] {});
    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(single->overlays().empty());
    EXPECT_EQ(single->overlay(), single->overlays()[0]);

    auto plain = MVFilter::make();
    // A group with no overlays runs the completion at once, without a queue flush.
    plain->updateOverlayWithCompletion([&] { ++completions; });
    EXPECT_EQ(completions, 2);
}

}
