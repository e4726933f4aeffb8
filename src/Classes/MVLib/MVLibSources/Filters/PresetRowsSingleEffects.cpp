/*
 * Declares presets that are mostly one effect: tone curves, colour tints, basic adjustments, edge,
 * emboss and blur effects, plus four small graphs. Curves and one-stage presets are built through
 * local helpers. Graph rows list a clear or effect stage as the input and join it with a picture
 * or a second effect in a final blend. MVMosaicFilter and MVBlackBoardFilter01 take their second
 * image from a picture resource rather than from the photo. The vector is built on the first call
 * and returned by reference.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

// Builds the same kind of row as the chain in PresetRow.h: the stages in order, with the given
// adjust settings.
PresetRow chain(std::string className, std::vector<PresetStage> stages, std::vector<PresetSetting> adjust = {})
{
    return {.className = std::move(className), .shape = PresetShape::Chain, .stages = std::move(stages),
        .adjust = std::move(adjust)};
}

// A single tone-curve stage whose settings each set one curve; `adjust` goes to the adjust stage,
// not the curve.
PresetRow curve(std::string className, std::vector<PresetSetting> curves, std::vector<PresetSetting> adjust = {})
{
    return chain(std::move(className), {{"", "LumioToneCurveFilter", std::move(curves)}}, std::move(adjust));
}

// A one-stage chain of `stageClass` with no adjust settings; an empty `settings` leaves the stage
// at its defaults.
PresetRow single(std::string className, std::string stageClass, std::vector<PresetSetting> settings = {})
{
    return chain(std::move(className), {{"", std::move(stageClass), std::move(settings)}});
}

// The invert stage shared by MVBlueprintFilter and MVNightVisionFilter, copied into each row.
const PresetStage s_invert{"", "LumioColorInvertFilter", {}};

}

// Built on the first call; the order here is the order in which presetRows lists the family.
const std::vector<PresetRow>& singleEffectPresetRows()
{
    // In MVMosaicFilter and MVBlackBoardFilter01 the picture P is not an initial stage. It is its
    // own source, and it is linked after the photo's path, so it is the second input of the final
    // blend. MVMezzoFilter and MVVintageBlueFilter feed the photo into two stages and mix them,
    // the first-listed stage as first input. MVBacklitFilter and MVFlashFilter share one curve and
    // differ only in Flash's contrast of 0.2. MVOpeningFilter's "initWithRadius:" is the stage's
    // constructor argument. MVBleachBypassGrayscaleFilter is also the class name of the
    // bleach-bypass graphs' G stage. MVFreezeFilter's last stage sets only red and green, leaving
    // blue at that stage's own value.
    static const std::vector<PresetRow> rows = {
        {.className = "MVMosaicFilter", .shape = PresetShape::Graph,
            .stages = {{"C", "LumioClearFilter", {}}, {"P", "LumioPicture", {{"resource", std::string("FilterImages/s0005/i0001.jpg")}}},
                {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.4}}}},
            .initial = {"C"}, .links = {{"C", "A"}, {"P", "A"}}, .last = "A"},
        {.className = "MVBlackBoardFilter01", .shape = PresetShape::Graph,
            .stages = {{"E", "LumioSobelEdgeDetectionFilter2", {}},
                {"M", "LumioMonochromeFilter", {{"setColorRed:green:blue:", colour(0.4, 0.4, 0.4)}, {"setIntensity:", 1.0}}},
                {"P", "LumioPicture", {{"resource", std::string("FilterImages/s0003/i0001.jpg")}}},
                {"S", "LumioScreenBlendFilter", {}}},
            .initial = {"E"}, .links = {{"E", "M"}, {"M", "S"}, {"P", "S"}}, .last = "S"},
        {.className = "MVMezzoFilter", .shape = PresetShape::Graph,
            .stages = {{"G", "LumioGrayscaleFilter", {}}, {"S", "LumioSketchFilter2", {}},
                {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.2}}}},
            .initial = {"G", "S"}, .links = {{"G", "A"}, {"S", "A"}}, .last = "A"},
        {.className = "MVVintageBlueFilter", .shape = PresetShape::Graph,
            .stages = {{"F", "LumioFalseColorFilter", {{"setFirstColorRed:green:blue:", colour(0, 0.25, 0.8)},
                           {"setSecondColorRed:green:blue:", colour(1.0, 0.9, 0)}}},
                {"T", "LumioToneCurveFilter", {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.4, 0.6}, {1, 1}})}}},
                {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.75}}}},
            .initial = {"F", "T"}, .links = {{"F", "A"}, {"T", "A"}}, .last = "A"},
        curve("MVBacklitFilter", {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.2, 0.25}, {0.5, 0.6}, {0.75, 0.85}, {1, 1}})}}),
        curve("MVFlashFilter", {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.2, 0.25}, {0.5, 0.6}, {0.75, 0.85}, {1, 1}})}},
            {{"setContrast:", 0.2}}),
        curve("MVDarkenFilter", {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.15, 0.05}, {0.9, 0.85}, {1, 1}})}}),
        curve("MVPortraitFilter", {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.2, 0.23}, {1, 1}})}},
            {{"setContrast:", 0.35}}),
        curve("MVSunsetFilter", {{"setGreenControlPoints:", points({{0, 0}, {0.2, 0.23}, {1, 1}})},
            {"setRedControlPoints:", points({{0, 0}, {0.2, 0.24}, {1, 1}})}}, {{"setContrast:", 0.35}}),
        curve("MVShadeFilter", {{"setGreenControlPoints:", points({{0, 0}, {0.2, 0.22}, {1, 1}})},
            {"setRedControlPoints:", points({{0, 0}, {0.2, 0.24}, {1, 1}})}}, {{"setContrast:", 0.02}}),
        curve("MVFluorescentFilter", {{"setBlueControlPoints:", points({{0, 0}, {0.2, 0.22}, {1, 1}})},
            {"setRedControlPoints:", points({{0, 0}, {0.2, 0.23}, {1, 1}})}}, {{"setContrast:", 0.02}}),
        curve("MVCloudyFilter", {{"setGreenControlPoints:", points({{0, 0}, {0.2, 0.25}, {1, 1}})}}, {{"setContrast:", 0.02}}),
        curve("MVToneCurveFilter", {{"setBlueControlPoints:", points({{0, 0.2}, {0.8, 0.95}, {1, 1}})},
            {"setRedControlPoints:", points({{0, 0.2}, {0.8, 0.95}, {1, 1}})}}),
        single("MVColorSepiaFilter", "LumioColorFilter2", {{"setColorRed:green:blue:", colour(0.7, 0.5, 0.2)}, {"setIntensity:", 0.62}}),
        single("MVColorWarmFilter", "LumioColorFilter2", {{"setColorRed:green:blue:", colour(0.95, 0.4, 0.1)}, {"setIntensity:", 0.26}}),
        single("MVColorGradientFilter01", "LumioColorGradientFilter", {{"setColorRed:green:blue:", colour(1.0, 0.9, 0.8)},
            {"setEndPoint:", 0.6}, {"setIntensity:", 0.5}}),
        single("MVPolarizerFilter01", "LumioPolarizerFilter", {{"setColor1Red:green:blue:", colour(1.0, 0.3, 0)},
            {"setColor2Red:green:blue:", colour(0, 0, 1.0)}, {"setIntensity:", 1.2}}),
        single("MVPolarizerFilter02", "LumioPolarizerFilter", {{"setColor1Red:green:blue:", colour(0, 1.0, 0)},
            {"setColor2Red:green:blue:", colour(0, 0, 1.0)}, {"setIntensity:", 0.5}}),
        single("MVHueFilter", "LumioHueFilter", {{"setHue:", 20.0}}),
        single("MVSaturationFilter", "LumioSaturationFilter", {{"setSaturation:", 1.5}}),
        single("MVContrastFilter", "LumioContrastFilter", {{"setContrast:", 3.5}}),
        single("MVBrightnessFilter", "LumioBrightnessFilter", {{"setBrightness:", 0.5}}),
        single("MVExposureFilter", "LumioExposureFilter", {{"setExposure:", 1.0}}),
        chain("MVContrastPosterFilter", {{"", "LumioPosterizeFilter", {{"setColorLevels:", 10.0}}},
            {"", "LumioContrastFilter", {{"setContrast:", 3.0}}}}),
        chain("MVBleachBypassGrayscaleFilter", {{"", "LumioContrastFilter", {{"setContrast:", 2.0}}},
            {"", "LumioBrightnessFilter", {{"setBrightness:", 0.5}}}, {"", "LumioGrayscaleFilter", {}}}),
        single("MVGlowingFilter", "LumioGlowFilter2"),
        single("MVSmoothToonFilter", "LumioSmoothToonFilter", {{"setQuantizationLevels:", 3.0}, {"setThreshold:", 0.3}}),
        single("MVCrosshatch", "LumioCrosshatchFilter", {{"setCrossHatchSpacing:", 0.01}, {"setLineWidth:", 0.002}}),
        chain("MVRedPrewittEdgeDetectionFilter", {{"", "LumioPrewittEdgeDetectionFilter", {}},
            {"", "LumioRGBFilter", {{"setRed:", 1.0}, {"setGreen:", 0.0}, {"setBlue:", 0.0}}}}),
        chain("MVLivePixelFilter", {{"", "LumioPixellateFilter", {{"setFractionalWidthOfAPixel:", 0.01}}},
            {"", "LumioFalseColorFilter", {{"setFirstColorRed:green:blue:", colour(1.0, 0.5, 0.15)},
                {"setSecondColorRed:green:blue:", colour(1.0, 1.0, 1.0)}}},
            {"", "LumioEmbossFilter", {{"setIntensity:", 0.4}}}}),
        chain("MVGrayEmbossFilter", {{"", "LumioPosterizeFilter", {{"setColorLevels:", 3.0}}},
            {"", "LumioErosionFilter", {}}, {"", "LumioEmbossFilter", {{"setIntensity:", 2.0}}}}),
        chain("MVBlueprintFilter", {{"", "LumioRGBErosionFilter", {}}, s_invert,
            {"", "LumioMonochromeFilter", {{"setColorRed:green:blue:", colour(0, 0.2, 0.5)}}},
            {"", "LumioSharpenFilter", {{"setSharpness:", 0.6}}}}),
        single("MVOpeningFilter", "LumioRGBOpeningFilter", {{"initWithRadius:", 4.0}}),
        single("MVTiltShiftFilter", "LumioTiltShiftFilter"),
        single("MVBlurFilter", "LumioGaussianSelectiveBlurFilter", {{"setExcludeCircleRadius:", 0.375},
            {"setExcludeBlurSize:", 0.1875}}),
        single("MVGaussianSelectiveBlurFilter", "LumioGaussianSelectiveBlurFilter", {{"setBlurSize:", 3.0},
            {"setExcludeCircleRadius:", 0.4}, {"setExcludeBlurSize:", 0.3}}),
        chain("MVNightVisionFilter", {{"", "LumioPinchDistortionFilter", {}}, s_invert,
            {"", "LumioRGBFilter", {{"setRed:", 0.0}, {"setGreen:", 1.0}, {"setBlue:", 0.0}}},
            {"", "LumioVignetteFilter", {{"setVignetteStart:", 0.4}, {"setVignetteEnd:", 0.6}}}}),
        chain("MVFreezeFilter", {{"", "LumioContrastFilter", {{"setContrast:", 0.8}}},
            {"", "LumioSharpenFilter", {{"setSharpness:", 0.4}}},
            {"", "LumioGaussianSelectiveBlurFilter", {{"setBlurSize:", 3.0}, {"setExcludeCircleRadius:", 0.4},
                {"setExcludeBlurSize:", 0.3}}},
            {"", "LumioSaturationFilter", {{"setSaturation:", 0.3}}},
            {"", "LumioVignetteFilter", {{"setVignetteStart:", 0.2}, {"setVignetteEnd:", 0.8}}},
            {"", "LumioRGBFilter", {{"setRed:", 0.6}, {"setGreen:", 0.8}}}}),
    };
    // The same static vector is returned on every call, so references and pointers into it stay
    // valid.
    return rows;
}
