#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassFilter.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/support/LogCapture.h"

namespace lumiostockkernelregistrytests {

namespace {

const char* const s_stockKernels[] = {
    "LumioAddBlendFilter",
    "LumioAlphaBlendFilter",
    "LumioBrightnessFilter",
    "LumioCGAColorspaceFilter",
    "LumioChannelFilter",
    "LumioChromaKeyBlendFilter",
    "LumioChromaKeyFilter",
    "LumioColorBlendFilter",
    "LumioColorBurnBlendFilter",
    "LumioColorDodgeBlendFilter",
    "LumioColorFilter",
    "LumioColorFilter2",
    "LumioColorGradientFilter",
    "LumioColorInvertFilter",
    "LumioColorMatrixFilter",
    "LumioColorPackingFilter",
    "LumioColorPickFilter",
    "LumioContrastFilter",
    "LumioCropFilter",
    "LumioCrystallizeFilter",
    "LumioDarkenBlendFilter",
    "LumioDifferenceBlendFilter",
    "LumioDissolveBlendFilter",
    "LumioDivideBlendFilter",
    "LumioDuplicateFilter",
    "LumioExclusionBlendFilter",
    "LumioExposureFilter",
    "LumioFadedLookupFilter",
    "LumioFalseColorFilter",
    "LumioFastBlurFilter",
    "LumioFrameFilter",
    "LumioFullPolarizerFilter",
    "LumioGammaFilter",
    "LumioGaussianBlurFilter",
    "LumioGaussianSelectiveBlurFilter",
    "LumioGlowingFilter",
    "LumioGradientAddFilter",
    "LumioGradientAlphaFilter",
    "LumioGradientFilter",
    "LumioGradientOverlayFilter",
    "LumioGrainFilter",
    "LumioGrayscaleFilter",
    "LumioHDRFilter",
    "LumioHardLightBlendFilter",
    "LumioHazeFilter",
    "LumioHighlightShadowFilter",
    "LumioHueBlendFilter",
    "LumioHueFilter",
    "LumioKuwaharaFilter",
    "LumioLevelsFilter",
    "LumioLightenBlendFilter",
    "LumioLinearBurnBlendFilter",
    "LumioLinearLightBlendFilter",
    "LumioLinearLightFilter",
    "LumioLookupFilter",
    "LumioLuminanceThresholdFilter",
    "LumioLuminosityBlendFilter",
    "LumioMaskFilter",
    "LumioMirrorFilter",
    "LumioMonochromeFilter",
    "LumioMultiplyBlendFilter",
    "LumioNormalBlendFilter",
    "LumioOpacityFilter",
    "LumioOverlayBlendFilter",
    "LumioPixellateFilter",
    "LumioPoissonBlendFilter",
    "LumioPolarizerFilter",
    "LumioPosterizeFilter",
    "LumioRGBFilter",
    "LumioSaturationBlendFilter",
    "LumioSaturationFilter",
    "LumioScreenBlendFilter",
    "LumioSepiaFilter",
    "LumioSharpenFilter",
    "LumioSketchFilter",
    "LumioSobelEdgeDetectionFilter",
    "LumioSoftEleganceFilter",
    "LumioSoftLightBlendFilter",
    "LumioSourceOverBlendFilter",
    "LumioSubtractBlendFilter",
    "LumioSwirlFilter",
    "LumioToneCurveFilter",
    "LumioToonFilter",
    "LumioTransformFilter",
    "LumioVignetteFilter",
    "LumioWarmLookupFilter",
    "LumioWhiteBalanceFilter",
};

// The stylise, neighbourhood, blur, distortion, generator and analysis kernels.
const char* const s_stockKernelsII[] = {
    "Lumio3x3ConvolutionFilter",
    "LumioAdaptiveThresholdFilter",
    "LumioAverageColor",
    "LumioAverageLuminanceThresholdFilter",
    "LumioBilateralFilter",
    "LumioBoxBlurFilter",
    "LumioBulgeDistortionFilter",
    "LumioCannyEdgeDetectionFilter",
    "LumioClosingFilter",
    "LumioCrosshairGenerator",
    "LumioCrosshatchFilter",
    "LumioDilationFilter",
    "LumioDirectionalNonMaximumSuppressionFilter",
    "LumioDirectionalSobelEdgeDetectionFilter",
    "LumioEmbossFilter",
    "LumioErosionFilter",
    "LumioExtrudeFilter",
    "LumioGaussianBlurPositionFilter",
    "LumioGlassSphereFilter",
    "LumioGlowFilter2",
    "LumioGridFilter",
    "LumioHalftoneColorFilter",
    "LumioHalftoneFilter",
    "LumioHarrisCornerDetectionFilter",
    "LumioHighPassFilter",
    "LumioHistogramFilter",
    "LumioHistogramGenerator",
    "LumioHoughTransformLineDetector",
    "LumioJFAVoronoiFilter",
    "LumioLanczosResamplingFilter",
    "LumioLineGenerator",
    "LumioLocalBinaryPatternFilter",
    "LumioLowPassFilter",
    "LumioLuminosity",
    "LumioMedianFilter",
    "LumioMosaicFilter",
    "LumioMotionBlurFilter",
    "LumioMotionDetector",
    "LumioNobleCornerDetectionFilter",
    "LumioNonMaximumSuppressionFilter",
    "LumioOpeningFilter",
    "LumioParallelCoordinateLineTransformFilter",
    "LumioPerlinNoiseFilter",
    "LumioPinchDistortionFilter",
    "LumioPixellatePositionFilter",
    "LumioPolarPixellateFilter",
    "LumioPolkaDotFilter",
    "LumioPrewittEdgeDetectionFilter",
    "LumioRGBClosingFilter",
    "LumioRGBDilationFilter",
    "LumioRGBErosionFilter",
    "LumioRGBOpeningFilter",
    "LumioShiTomasiFeatureDetectionFilter",
    "LumioSingleComponentFastBlurFilter",
    "LumioSingleComponentGaussianBlurFilter",
    "LumioSketchFilter2",
    "LumioSmoothToonFilter",
    "LumioSobelEdgeDetectionFilter2",
    "LumioSolidColorGenerator",
    "LumioSpaceFilter",
    "LumioSphereRefractionFilter",
    "LumioStretchDistortionFilter",
    "LumioThresholdEdgeDetectionFilter",
    "LumioThresholdSketchFilter",
    "LumioThresholdedNonMaximumSuppressionFilter",
    "LumioTiltShiftFilter",
    "LumioUnsharpMaskFilter",
    "LumioVoronoiConsumerFilter",
    "LumioWeakPixelInclusionFilter",
    "LumioXYDerivativeFilter",
    "LumioZoomBlurFilter",
};

// Kernels whose defaults leave a picture as it is: a neutral adjustment, an identity matrix, curve or transform, a
// whole-frame crop, no sharpening; a low-pass filter's first frame; a Voronoi diagram with no seed size yet.
const char* const s_identityByDefault[] = {
    "LumioBrightnessFilter", "LumioColorMatrixFilter", "LumioContrastFilter",        "LumioCropFilter",
    "LumioExposureFilter",   "LumioGammaFilter",       "LumioHighlightShadowFilter", "LumioLevelsFilter",
    "LumioOpacityFilter",    "LumioRGBFilter",         "LumioSaturationFilter",      "LumioSharpenFilter",
    "LumioToneCurveFilter",  "LumioTransformFilter",   "LumioWhiteBalanceFilter",    "Lumio3x3ConvolutionFilter",
    "LumioJFAVoronoiFilter", "LumioLowPassFilter",     "LumioUnsharpMaskFilter",
};

// Uniforms that a kernel's shader declares but never reads, so that the linked program drops them and setting them
// changes nothing; listed so that no other uniform joins them unnoticed.
const char* const s_uniformsNeverRead[] = {
    "LumioCrystallizeFilter.intensity",
    "LumioExtrudeFilter.intensity",
    "LumioExtrudeFilter.texHeight",   // the jitter is along the radius, in steps of the width
    "LumioGlowFilter2.threshold",
    "LumioGlowFilter2.quantizationLevels",
    "LumioSketchFilter2.threshold",
    "LumioSketchFilter2.quantizationLevels",
    "LumioSobelEdgeDetectionFilter2.threshold",
    "LumioSobelEdgeDetectionFilter2.quantizationLevels",
};

// A picture with detail at every scale: ramps of colour, every other pixel darker, opaque.
Pixels detailedPicture()
{
    Pixels pixels = Pixels::filled(16, 16, {0, 0, 0, 255});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dim = (x + y) % 2 ? 2 : 1;
            pixels.set(x, y, {(30 + x * 14) / dim, (20 + y * 14) / dim, (230 - (x + y) * 6) / dim, 255});
        }
    return pixels;
}

// The uniforms of `output` and, for a group, of every stage in it that its shaders do not have, as
// "Kernel.uniform".
void collectMissingUniforms(const LumioOutput& output, const std::string& kernel, std::vector<std::string>& missing)
{
    if (auto* group = dynamic_cast<const LumioFilterGroup*>(&output))
        for (int index = 0; index < group->filterCount(); ++index)
            collectMissingUniforms(*group->filterAtIndex(size_t(index)), kernel, missing);
    if (auto* filter = dynamic_cast<const LumioFilter*>(&output))
        for (const LumioFilter::DeclaredUniform& uniform : filter->declaredUniforms())
            if (uniform.location == -1)
                missing.push_back(kernel + "." + uniform.name);
}
}

// Each stock class is made by name, its shaders link, and a frame pushed through it (both inputs for the blends)
// reaches its target changed, unless its defaults are an identity: a kernel that drew nothing, or only its
// input, fails here.
TEST(LumioStockKernels, TheRegistryMakesEveryOneAndEachDraws)
{
    const LumioFilterRegistry& registry = LumioFilterRegistry::standard();
    std::vector<const char*> names(std::begin(s_stockKernels), std::end(s_stockKernels));
    names.insert(names.end(), std::begin(s_stockKernelsII), std::end(s_stockKernelsII));
    const Pixels picture = detailedPicture();
    std::vector<std::string> unchanged;
    for (const char* name : names) {
        std::shared_ptr<LumioOutput> made = registry.makeFilter(name);
        ASSERT_TRUE(made) << name;
        auto input = std::dynamic_pointer_cast<LumioInput>(made);
        ASSERT_TRUE(input) << name;
        if (auto filter = std::dynamic_pointer_cast<LumioFilter>(made)) {
            EXPECT_TRUE(filter->filterProgram()->initialized()) << name;
            if (auto twoPass = std::dynamic_pointer_cast<LumioTwoPassFilter>(made)) {
                EXPECT_TRUE(twoPass->secondFilterProgram()->initialized()) << name;
            }
        }
        auto target = std::make_shared<RecordingTarget>();
        auto sink = makeLumio<LumioFilter>();   // a pass-through whose framebuffer holds what the kernel delivered
        made->addTarget(target);
        made->addTarget(sink);
        auto source = std::make_shared<RawSource>(picture);
        auto second = std::make_shared<RawSource>(Pixels::filled(16, 16, {50, 60, 70, 255}));
        source->addTarget(input);
        if (input->nextAvailableTextureIndex() == 1)
            second->addTarget(input);
        second->push();
        source->push();
        EXPECT_EQ(target->m_frames.size(), 1u) << name;
        const Pixels out = readFramebuffer(*sink);
        bool same = out.width == picture.width && out.height == picture.height;
        for (int y = 0; same && y < picture.height; ++y)
            for (int x = 0; same && x < picture.width; ++x)
                same = near(out.at(x, y), picture.at(x, y), 3);
        if (same)
            unchanged.push_back(name);
    }
    EXPECT_EQ(unchanged, std::vector<std::string>(std::begin(s_identityByDefault), std::end(s_identityByDefault)));
}

// Every class the registry makes, and each stage of a group, finds every uniform it declares in its linked
// programs: a name mistyped against the shader text, or one the shader never reads (so its setter does nothing),
// fails here; so does a lookup by name that the shader texts do not declare.
TEST(LumioStockKernels, EveryRegisteredKernelFindsItsUniforms)
{
    LogCapture log;
    const LumioFilterRegistry& registry = LumioFilterRegistry::standard();
    std::vector<std::string> missing;
    for (const std::string& name : registry.classNames()) {
        std::shared_ptr<LumioOutput> made = registry.makeFilter(name);
        ASSERT_TRUE(made) << name;
        collectMissingUniforms(*made, name, missing);
    }
    EXPECT_EQ(missing, std::vector<std::string>(std::begin(s_uniformsNeverRead), std::end(s_uniformsNeverRead)));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("declare no uniform"), std::string::npos) << line;
}

}
