#include <set>

#include <gtest/gtest.h>

#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "src/Classes/MVLib/MVLibSources/Filters/MVBleachBypassFilter04Base.h"
#include "src/Classes/MVLib/MVLibSources/Filters/PresetBuilder.h"
#include "tests/filters/FilterTestSupport.h"

namespace presetrendertests {

namespace {

// Presets whose curves move the ramp by a few levels only: they must still change it, but little.
const std::set<std::string> s_nearIdentity = {"MVShadeFilter", "MVFluorescentFilter", "MVCloudyFilter"};

std::shared_ptr<MVFilter> preset(const std::string& className)
{
    return std::dynamic_pointer_cast<MVFilter>(MVFilterClassRegistry::standard().makeFilter(className));
}

}

TEST(PresetRender, EveryPresetDrawsThePhotoItsOwnWay)
{
    const Image photo = rampPhoto(24, 16);
    for (const std::string& name : MVFilterClassRegistry::standard().presetClassNames()) {
        auto filter = preset(name);
        ASSERT_TRUE(filter) << name;
        const Image out = filtered(*filter, photo);
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out.pixelWidth(), 24) << name;
        EXPECT_EQ(out.pixelHeight(), 16) << name;
        const int difference = largestDifference(out, photo);
        if (s_nearIdentity.count(name)) {
            EXPECT_LE(difference, 20) << name;
            EXPECT_GE(difference, 2) << name;
        } else {
            EXPECT_GT(difference, 12) << name;
        }
        EXPECT_GT(largestDifference(out, Image(Bitmap(24, 16))), 0) << name << " drew nothing";
    }
}

namespace {

Image uniform(int red, int green, int blue)
{
    Bitmap bitmap(4, 4);
    for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        bitmap.pixels[i] = uint8_t(red);
        bitmap.pixels[i + 1] = uint8_t(green);
        bitmap.pixels[i + 2] = uint8_t(blue);
        bitmap.pixels[i + 3] = 255;
    }
    return Image(std::move(bitmap));
}

std::array<int, 4> centreOf(LumioOutput& filter, const Image& image) { return pixelAt(filtered(filter, image), 1, 1); }

}

TEST(PresetRender, BleachBypassStageDarkensShadowsAndLightensHighlights)
{
    auto stage = makeLumio<MVBleachBypassFilter04Base>();
    EXPECT_NEAR(centreOf(*stage, uniform(128, 128, 128))[0], 128, 2);   // both forms meet at mid-grey
    const auto dark = centreOf(*stage, uniform(60, 60, 60));
    EXPECT_NEAR(dark[0], int(std::lround(2 * 60 * 60 / 255.0)), 2);   // 2 c lum
    const auto light = centreOf(*stage, uniform(200, 200, 200));
    EXPECT_NEAR(light[0], int(std::lround(255 * (1 - 2 * (55 / 255.0) * (55 / 255.0)))), 2);
    stage->setIntensity(0);
    EXPECT_NEAR(centreOf(*stage, uniform(60, 140, 220))[1], 140, 1);
}

TEST(PresetRender, NightScreensThePhotoWithItself)
{
    EXPECT_NEAR(centreOf(*preset("MVNightFilter"), uniform(128, 128, 128))[0], 191, 2);
}

TEST(PresetRender, ToneCurvePresetLiftsRedAndBlueBlackPoints)
{
    const auto black = centreOf(*preset("MVToneCurveFilter"), uniform(0, 0, 0));
    EXPECT_NEAR(black[0], 51, 2);
    EXPECT_NEAR(black[1], 0, 2);
    EXPECT_NEAR(black[2], 51, 2);
}

// The sketch is the base of these blends and the unchanged (or grey) picture is laid over it at the mix, except
// in Mezzotint, where the sketch is laid over the grey picture.
TEST(PresetRender, SketchBlendsTakeTheirInputsInOrder)
{
    const Image grey = uniform(150, 150, 150);
    auto sketch = MVFilter::withBaseFilterClassName("LumioSketchFilter2");
    const int s = centreOf(*sketch, grey)[0];
    ASSERT_GT(std::abs(s - 150), 40);   // far enough from the picture for the order to show
    struct Case {
        const char* preset;
        double sketchShare;
    };
    for (const Case& c : {Case{"MVSketchColored01", 0.75}, Case{"MVMezzoFilter", 0.2}}) {
        const int expected = int(std::lround(c.sketchShare * s + (1 - c.sketchShare) * 150));
        EXPECT_NEAR(centreOf(*preset(c.preset), grey)[0], expected, 3) << c.preset;
    }
}

// A missing overlay picture is left out with a log line; the preset still shows the (desaturated) photo.
TEST(PresetRender, MissingOverlayPicturesLeaveThePhotoShowing)
{
    auto scratches = PresetBuilder::buildWithOverlayFiles(*presetRow("MVScratchFilter"), {"/nonexistent/i0001.png"});
    EXPECT_TRUE(scratches->overlays().empty());
    const Image out = filtered(*scratches, rampPhoto());
    ASSERT_TRUE(out);
    const auto p = pixelAt(out, 5, 5);
    EXPECT_NEAR(p[0], p[1], 2);
    EXPECT_GT(p[0], 40);
}

}
