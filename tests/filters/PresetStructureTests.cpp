#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMultiplyBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioOverlayBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioScreenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorPickFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGammaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHighlightShadowFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioSaturationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioBulgeDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGridFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMirrorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAlphaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterCatalogue.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "src/Classes/MVLib/MVLibSources/Filters/MVBleachBypassFilter04Base.h"

namespace presetstructuretests {

namespace {

std::shared_ptr<MVFilter> preset(const std::string& className, bool forPreview = false)
{
    auto filter =
        std::dynamic_pointer_cast<MVFilter>(MVFilterClassRegistry::standard().makeFilter(className, forPreview));
    EXPECT_TRUE(filter) << className;
    return filter;
}

// The row's stage `index` (the adjust stage, made first, is stage list entry 0).
template<class T>
std::shared_ptr<T> stage(const MVFilter& filter, int index)
{
    auto found = std::dynamic_pointer_cast<T>(filter.filterAtIndex(size_t(index + 1)));
    EXPECT_TRUE(found) << filter.className() << " stage " << index;
    return found;
}

// The targets of a stage, in the order they were wired.
std::vector<std::shared_ptr<LumioInput>> targetsOf(const std::shared_ptr<LumioOutput>& output)
{
    return output->targets();
}

}

TEST(PresetClasses, EveryPresetAndEveryCatalogueClassResolves)
{
    const auto names = MVFilterClassRegistry::standard().presetClassNames();
    EXPECT_EQ(names.size(), 169u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 169u);
    for (const auto& entry : filterCatalogueEntries())
        EXPECT_TRUE(MVFilterClassRegistry::standard().hasClass(entry.className)) << entry.className;
    EXPECT_FALSE(MVFilterClassRegistry::standard().hasClass("system"));
    EXPECT_EQ(MVFilterClassRegistry::standard().makeFilter("../FilterImages/s0001"), nullptr);
}

TEST(PresetStructure, VintageColourAndColourPick)
{
    // Brightness feeds both blends as their first input; the multiply blend's second input is the alpha blend.
    auto vintage06 = preset("MVVintageFilter06");
    ASSERT_EQ(vintage06->filterCount(), 5);
    auto brightness = stage<LumioBrightnessFilter>(*vintage06, 0);
    auto tint = stage<LumioMonochromeFilter>(*vintage06, 1);
    auto alpha = stage<LumioAlphaBlendFilter>(*vintage06, 2);
    auto multiply = stage<LumioMultiplyBlendFilter>(*vintage06, 3);
    EXPECT_DOUBLE_EQ(brightness->brightness(), 0.15);
    EXPECT_DOUBLE_EQ(alpha->mix(), 0.7);
    EXPECT_EQ(targetsOf(brightness), (std::vector<std::shared_ptr<LumioInput>>{alpha, multiply}));
    EXPECT_EQ(targetsOf(tint), std::vector<std::shared_ptr<LumioInput>>{alpha});
    EXPECT_EQ(targetsOf(alpha), std::vector<std::shared_ptr<LumioInput>>{multiply});
    EXPECT_TRUE(multiply->hasTarget(vintage06->adjustFilter()));
    EXPECT_EQ(vintage06->initialFilters(), (std::vector<std::shared_ptr<LumioOutput>>{brightness, tint}));

    // "Ice": the base group, the blue tint, the saturation on the outer adjust stage.
    auto ice = preset("MVVintageFilter07SepiaBlue");
    ASSERT_EQ(ice->filterCount(), 3);
    EXPECT_EQ(stage<MVFilter>(*ice, 0)->className(), "MVVintageFilter07");
    EXPECT_DOUBLE_EQ(stage<LumioMonochromeFilter>(*ice, 1)->intensity(), 1.0);
    EXPECT_DOUBLE_EQ(ice->adjustFilter()->saturation(), double(0.8f));

    auto gray = preset("MVColorFilter11Saturation0");
    EXPECT_EQ(gray->filterCount(), 2);
    EXPECT_DOUBLE_EQ(gray->adjustFilter()->saturation(), 0.0);

    // The same six points on red, green and blue; the composite keeps its straight line.
    auto colour09 = preset("MVColorFilter09");
    auto curve = stage<LumioToneCurveFilter>(*colour09, 0);
    const LumioToneCurveFilter::ControlPoints six{{0, 0}, {0.1, 0.3}, {0.25, 0.25}, {0.75, 0.75}, {0.9, 0.7}, {1, 1}};
    EXPECT_EQ(curve->redControlPoints(), six);
    EXPECT_EQ(curve->greenControlPoints(), six);
    EXPECT_EQ(curve->blueControlPoints(), six);
    EXPECT_EQ(curve->rgbCompositeControlPoints(), (LumioToneCurveFilter::ControlPoints{{0, 0}, {0.5, 0.5}, {1, 1}}));

    EXPECT_DOUBLE_EQ(preset("MVColorFilter05")->adjustFilter()->contrast(), 0.2);
    auto pick = stage<LumioColorPickFilter>(*preset("MVColorPickFilter04"), 0);
    EXPECT_FLOAT_EQ(pick->thresholdSensitivity(), 0.4f);
    EXPECT_FLOAT_EQ(pick->smoothing(), 0.1f);
}

TEST(PresetStructure, GradientBleachBypassNightAndShadowHighlight)
{
    auto gradient05 = stage<LumioGradientAlphaFilter>(*preset("MVGradientFilter05"), 0);
    EXPECT_DOUBLE_EQ(gradient05->endPointTop(), 0.2);
    EXPECT_DOUBLE_EQ(gradient05->endPointBottom(), 0.8);
    EXPECT_DOUBLE_EQ(gradient05->weight(), 0.8);

    // The gamma stage feeds both blends as first input; the saturation stage only the highlight-shadow stage.
    auto bleach03 = preset("MVBleachBypassFilter03");
    auto gamma = stage<LumioGammaFilter>(*bleach03, 0);
    auto saturation = stage<LumioSaturationFilter>(*bleach03, 1);
    auto shadows = stage<LumioHighlightShadowFilter>(*bleach03, 2);
    auto alpha = stage<LumioAlphaBlendFilter>(*bleach03, 3);
    auto overlay = stage<LumioOverlayBlendFilter>(*bleach03, 4);
    EXPECT_DOUBLE_EQ(gamma->gamma(), 1.3);
    EXPECT_DOUBLE_EQ(shadows->shadows(), 0.1);
    EXPECT_EQ(targetsOf(gamma), (std::vector<std::shared_ptr<LumioInput>>{alpha, overlay}));
    EXPECT_EQ(targetsOf(saturation), std::vector<std::shared_ptr<LumioInput>>{shadows});
    EXPECT_EQ(bleach03->initialFilters(), (std::vector<std::shared_ptr<LumioOutput>>{gamma, saturation}));

    // The two "Drama" entries differ only by the variant's outer group.
    auto drama = preset("MVBleachBypassFilter04");
    EXPECT_DOUBLE_EQ(stage<MVBleachBypassFilter04Base>(*drama, 0)->intensity(), 0.55);
    auto drama75 = preset("MVBleachBypassFilter04Saturation75");
    ASSERT_EQ(drama75->filterCount(), 2);
    EXPECT_EQ(stage<MVFilter>(*drama75, 0)->className(), "MVBleachBypassFilter04");
    EXPECT_DOUBLE_EQ(drama75->adjustFilter()->saturation(), 0.75);

    // The grey stage of the bleach presets is a whole preset group with its own adjust stage.
    auto bleach = preset("MVBleachBypassFilter");
    auto grey = stage<MVFilter>(*bleach, 1);
    EXPECT_EQ(grey->className(), "MVBleachBypassGrayscaleFilter");
    EXPECT_EQ(grey->filterCount(), 4);

    auto heavy = preset("MVBleachBypassFilter04V2");
    EXPECT_DOUBLE_EQ(heavy->adjustFilter()->gamma(), 0.4);
    EXPECT_DOUBLE_EQ(heavy->adjustFilter()->contrast(), 0.2);

    auto night = preset("MVNightFilter");
    auto first = stage<LumioClearFilter>(*night, 0);
    auto second = stage<LumioClearFilter>(*night, 1);
    auto screen = stage<LumioScreenBlendFilter>(*night, 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(targetsOf(first), std::vector<std::shared_ptr<LumioInput>>{screen});
    EXPECT_EQ(targetsOf(second), std::vector<std::shared_ptr<LumioInput>>{screen});

    auto discolored = preset("MVBleachBypassFilterNew01");
    EXPECT_DOUBLE_EQ(stage<LumioHighlightShadowFilter>(*discolored, 0)->highlights(), 1.3);
    EXPECT_DOUBLE_EQ(discolored->adjustFilter()->saturation(), 0.4);
    EXPECT_DOUBLE_EQ(discolored->adjustFilter()->brightness(), 0.1);
}

TEST(PresetStructure, OverlaySketchDistortionGrainLinearLightAndChannel)
{
    auto scratches = preset("MVScratchFilter");
    ASSERT_EQ(scratches->overlays().size(), 9u);
    EXPECT_EQ(scratches->overlay(), scratches->overlays()[0]);
    EXPECT_DOUBLE_EQ(scratches->overlayBlender()->mix(), 1.0);
    EXPECT_DOUBLE_EQ(scratches->adjustFilter()->saturation(), 0.0);
    auto preview = preset("MVScratchFilter02", true);
    ASSERT_EQ(preview->overlays().size(), 1u);
    preview->updateOverlay();
    runSynchronouslyOnVideoProcessingQueue([] {});
    EXPECT_EQ(preview->overlay(), preview->overlays()[0]);
    EXPECT_EQ(preset("MVScratchFilter02")->overlays().size(), 6u);
    auto horror = preset("MVScratchFilter03");
    EXPECT_TRUE(stage<LumioMonochromeFilter>(*horror, 0));
    EXPECT_DOUBLE_EQ(horror->adjustFilter()->contrast(), 0.5);

    EXPECT_TRUE(stage<LumioMirrorFilter>(*preset("MVDistortionFilter04"), 0)->left());
    EXPECT_FALSE(stage<LumioMirrorFilter>(*preset("MVDistortionFilter09"), 0)->left());
    EXPECT_EQ(stage<LumioGridFilter>(*preset("MVDistortionFilter05"), 0)->count(), 3u);
    EXPECT_EQ(stage<LumioGridFilter>(*preset("MVDistortionFilter10"), 0)->count(), 2u);
    EXPECT_DOUBLE_EQ(stage<LumioBulgeDistortionFilter>(*preset("MVDistortionFilter01"), 0)->scale(), 0.7);

    auto oldTv = preset("MVGrainFilter02");
    EXPECT_DOUBLE_EQ(stage<LumioGaussianBlurFilter>(*oldTv, 1)->blurSize(), 0.5);
    EXPECT_DOUBLE_EQ(oldTv->adjustFilter()->contrast(), 0.3);

    // Clarity: grey, inverted, blurred, overlaid on the photo lit by its own linear light.
    auto clarity = preset("MVLinearLightBlendFilter02");
    ASSERT_EQ(clarity->filterCount(), 8);
    auto clear = stage<LumioClearFilter>(*clarity, 0);
    auto blur = stage<LumioGaussianBlurFilter>(*clarity, 3);
    auto alpha = stage<LumioAlphaBlendFilter>(*clarity, 5);
    auto overlay = stage<LumioOverlayBlendFilter>(*clarity, 6);
    EXPECT_EQ(targetsOf(clear).size(), 3u);
    EXPECT_EQ(targetsOf(alpha), std::vector<std::shared_ptr<LumioInput>>{overlay});
    EXPECT_EQ(targetsOf(blur), std::vector<std::shared_ptr<LumioInput>>{overlay});
    EXPECT_DOUBLE_EQ(blur->blurSize(), 12.0);
    EXPECT_DOUBLE_EQ(clarity->adjustFilter()->gamma(), -0.4);
    EXPECT_DOUBLE_EQ(clarity->adjustFilter()->saturation(), 0.9);
}

TEST(PresetStructure, SingleEffects)
{
    auto backlit = preset("MVBacklitFilter");
    auto flash = preset("MVFlashFilter");
    EXPECT_EQ(stage<LumioToneCurveFilter>(*backlit, 0)->rgbCompositeControlPoints(),
              stage<LumioToneCurveFilter>(*flash, 0)->rgbCompositeControlPoints());
    EXPECT_DOUBLE_EQ(backlit->adjustFilter()->contrast(), 0.0);
    EXPECT_DOUBLE_EQ(flash->adjustFilter()->contrast(), 0.2);

    for (const char* name : {"MVMosaicFilter", "MVBlackBoardFilter01"}) {
        auto pictured = preset(name);
        ASSERT_EQ(pictured->overlays().size(), 1u) << name;
        auto picture = pictured->overlay();
        int completions = 0;
        pictured->updateOverlayWithCompletion([&] { ++completions; });
        runSynchronouslyOnVideoProcessingQueue([] {});
        EXPECT_EQ(pictured->overlay(), picture) << name;
        EXPECT_EQ(completions, 1) << name;
    }

    auto opening = stage<LumioRGBOpeningFilter>(*preset("MVOpeningFilter"), 0);
    ASSERT_TRUE(opening);
    auto freeze = preset("MVFreezeFilter");
    EXPECT_EQ(freeze->filterCount(), 7);
    EXPECT_DOUBLE_EQ(stage<LumioSaturationFilter>(*freeze, 3)->saturation(), 0.3);
}

}
