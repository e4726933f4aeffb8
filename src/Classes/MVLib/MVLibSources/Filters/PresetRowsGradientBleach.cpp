/*
 * Declares the gradient, gradient-colour, bleach-bypass, grayscale, night and shadow-highlight
 * presets as rows, mostly through helpers for their repeated shapes. The graph rows share a
 * pattern: a clear stage passes the photo on while another stage derives a second image, and a
 * blend stage joins them. The photo's link comes first, so the photo is the blend's first input.
 * The vector is built on the first call and returned by reference after that.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

// A single LumioGradientAddFilter stage with its fades, inner and outer colours and gradient type,
// set in that order. The rows here pass a type of 0 or 1 and colours with four components.
PresetRow gradientAdd(std::string className, double startFade, double endFade, LumioFilterRegistry::Argument inner,
                      LumioFilterRegistry::Argument outer, double gradientType)
{
    return chain(std::move(className),
                 {{"",
                   "LumioGradientAddFilter",
                   {{"setStartFade:", startFade},
                    {"setEndFade:", endFade},
                    {"setInnerColor:", std::move(inner)},
                    {"setOuterColor:", std::move(outer)},
                    {"setGradientType:", gradientType}}}});
}

// The photo soft-lit by its bleached grey, laid back over the photo.
PresetRow bleachSoftLight(std::string className, std::vector<PresetStage> after = {},
                          std::vector<PresetSetting> adjust = {})
{
    // C and G both take the photo. S soft-lights C by G, and A mixes C with S at 0.75; the links
    // put C first into both S and A.
    PresetRow row{.className = std::move(className),
                  .shape = PresetShape::Graph,
                  .stages = {{"C", "LumioClearFilter", {}},
                             {"G", "MVBleachBypassGrayscaleFilter", {}},
                             {"S", "LumioSoftLightBlendFilter", {}},
                             {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.75}}}},
                  .initial = {"C", "G"},
                  .links = {{"C", "S"}, {"G", "S"}, {"C", "A"}, {"S", "A"}},
                  .last = "A",
                  .adjust = std::move(adjust)};
    // Each extra stage joins the end: it is linked from the current last stage and becomes the new
    // last. For MVBleachBypassFilterV2 the tone curve T gets the link {"A", "T"} and feeds the
    // adjust stage. Extra labels must differ from C, G, S and A, because buildGraph keeps one
    // stage per label.
    for (auto& stage : after) {
        row.links.push_back({row.last, stage.label});
        row.last = stage.label;
        row.stages.push_back(std::move(stage));
    }
    return row;
}

// The photo multiplied by its bleached grey laid over it.
PresetRow bleachMultiply(std::string className, std::vector<PresetSetting> adjust = {})
{
    // A mixes the photo C with its grey G at 0.7, and X multiplies the photo C by that mix, with C
    // as the first input of both.
    return {.className = std::move(className),
            .shape = PresetShape::Graph,
            .stages = {{"C", "LumioClearFilter", {}},
                       {"G", "MVBleachBypassGrayscaleFilter", {}},
                       {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.7}}},
                       {"X", "LumioMultiplyBlendFilter", {}}},
            .initial = {"C", "G"},
            .links = {{"C", "A"}, {"G", "A"}, {"C", "X"}, {"A", "X"}},
            .last = "X",
            .adjust = std::move(adjust)};
}

// C and the given stage both take the photo and meet in the `blend` stage, with C as its first
// input.
PresetRow blended(std::string className, const char* blend, PresetStage second)
{
    // The label is copied first because `second` is moved into `.stages`, which is initialised
    // before `.initial` and `.links` read the label.
    std::string label = second.label;
    return {.className = std::move(className),
            .shape = PresetShape::Graph,
            .stages = {{"C", "LumioClearFilter", {}}, std::move(second), {"X", blend, {}}},
            .initial = {"C", label},
            .links = {{"C", "X"}, {label, "X"}},
            .last = "X"};
}

// A single highlight-shadow stage; the rows here pass shadows of 0 or below and highlights of 0 or
// above.
PresetRow highlightShadow(std::string className, double shadows, double highlights,
                          std::vector<PresetSetting> adjust = {})
{
    return chain(std::move(className),
                 {{"", "LumioHighlightShadowFilter", {{"setShadows:", shadows}, {"setHighlights:", highlights}}}},
                 std::move(adjust));
}

}

// Built on the first call; this order is the order in which presetRows lists the family.
const std::vector<PresetRow>& gradientBleachPresetRows()
{
    // MVBleachBypassFilter03 is written out in full. M (gamma 1.3) and S (saturation 0.5) take the
    // photo, and S feeds H. A mixes M with H at 0.8, and O overlays M with A. MVNightFilter
    // screens the photo with itself through the second clear stage C2. The two
    // MVBleachBypassFilter04 rows share one stage and differ only in V2's gamma and contrast on
    // the adjust stage.
    static const std::vector<PresetRow> rows = {
        chain("MVGradientFilter", {{"", "LumioGradientOverlayFilter", {{"setEndPoint:", 0.8}, {"setWeight:", 1.0}}}}),
        chain("MVGradientFilter02", {{"", "LumioGradientOverlayFilter", {{"setEndPoint:", 0.4}, {"setWeight:", 0.5}}}}),
        chain("MVGradientFilter03",
              {{"", "LumioGradientAlphaFilter", {{"setEndPointTop:", 0.6}, {"setWeight:", 0.7}}}}),
        chain("MVGradientFilter04",
              {{"", "LumioGradientAlphaFilter", {{"setEndPointTop:", 0.6}, {"setWeight:", 0.3}}}}),
        chain("MVGradientFilter05",
              {{"",
                "LumioGradientAlphaFilter",
                {{"setEndPointTop:", 0.2}, {"setEndPointBottom:", 0.8}, {"setWeight:", 0.8}}}}),
        chain("MVGradientFilter06",
              {{"",
                "LumioGradientAlphaFilter",
                {{"setEndPointTop:", 0.0}, {"setEndPointBottom:", 0.6}, {"setWeight:", 0.5}}}}),

        gradientAdd("MVGradientColorFilter01", 0.3, 0.7, colour(1, 0.5, 0, 0.3), colour(0, 0, 1, 0.3), 0),
        gradientAdd("MVGradientColorFilter02", 0, 1, colour(1, 0, 0.5, 0.3), colour(0, 0, 1, 0.3), 0),
        gradientAdd("MVGradientColorFilter03", 0, 1, colour(1, 0.7, 0.8, 0.3), colour(0, 0, 0.7, 0.3), 0),
        gradientAdd("MVGradientColorFilter04", 0, 1, colour(0.8, 0.2, 0.25, 0.3), colour(0.75, 0.25, 0.3, 0.3), 0),
        gradientAdd("MVGradientColorFilter05", 0, 1, colour(0.8, 0.45, 0.2, 0.3), colour(0.6, 0.4, 0.75, 0.3), 0),
        gradientAdd("MVGradientColorFilter06", 0.3, 0.6, colour(0.8, 0.45, 0.2, 0.5), colour(1, 0.8, 0.7, 1), 1),
        gradientAdd("MVGradientColorFilter07", 0.3, 0.6, colour(0.8, 0.45, 0.2, 0.2), colour(0.7, 0.3, 0.05, 0.3), 1),
        gradientAdd("MVGradientColorFilter08", 0.3, 0.7, colour(0, 0, 1, 0.3), colour(1, 0.5, 0, 0.3), 0),

        bleachSoftLight("MVBleachBypassFilter"),
        bleachSoftLight(
            "MVBleachBypassFilterV2",
            {{"T", "LumioToneCurveFilter", {{"setBlueControlPoints:", points({{0, 0}, {0.5, 0.57}, {1, 1}})}}}},
            {{"setSaturation:", 0.8}}),
        bleachMultiply("MVBleachBypassFilter02"),
        bleachMultiply("MVBleachBypassFilter02V2", {{"setSaturation:", 1.3}, {"setContrast:", 0.2}}),
        {.className = "MVBleachBypassFilter03",
         .shape = PresetShape::Graph,
         .stages = {{"M", "LumioGammaFilter", {{"setGamma:", 1.3}}},
                    {"S", "LumioSaturationFilter", {{"setSaturation:", 0.5}}},
                    {"H", "LumioHighlightShadowFilter", {{"setShadows:", 0.1}}},
                    {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.8}}},
                    {"O", "LumioOverlayBlendFilter", {}}},
         .initial = {"M", "S"},
         .links = {{"S", "H"}, {"M", "A"}, {"H", "A"}, {"M", "O"}, {"A", "O"}},
         .last = "O"},
        chain("MVBleachBypassFilter04", {{"", "MVBleachBypassFilter04Base", {{"setIntensity:", 0.55}}}}),
        chain("MVBleachBypassFilter04V2", {{"", "MVBleachBypassFilter04Base", {{"setIntensity:", 0.55}}}},
              {{"setGamma:", 0.4}, {"setContrast:", 0.2}}),
        highlightShadow("MVBleachBypassFilterNew01", -0.3, 1.3,
                        {{"setBrightness:", 0.1}, {"setSaturation:", 0.4}, {"setContrast:", 0.5}}),

        chain(
            "MVGrayscaleFilter01",
            {{"", "LumioGrayscaleFilter", {}},
             {"",
              "LumioToneCurveFilter",
              {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.25, 0.15}, {0.6, 0.4}, {0.85, 0.75}, {1, 1}})}}}}),
        chain("MVGrayscaleFilter02",
              {{"", "LumioGrayscaleFilter", {}},
               {"",
                "LumioToneCurveFilter",
                {{"setRgbCompositeControlPoints:", points({{0, 0}, {0.25, 0.15}, {0.6, 0.4}, {1, 0.85}})}}}}),

        blended("MVNightFilter", "LumioScreenBlendFilter", {"C2", "LumioClearFilter", {}}),
        blended(
            "MVNightFilter01", "LumioMultiplyBlendFilter",
            {"K", "LumioColorFilter", {{"setColorRed:green:blue:", colour(0.1, 0.2, 0.35)}, {"setIntensity:", 0.9}}}),
        blended("MVNightFilter02", "LumioMultiplyBlendFilter",
                {"K", "LumioColorFilter", {{"setColorRed:green:blue:", colour(0, 0, 0.25)}, {"setIntensity:", 0.6}}}),

        highlightShadow("MVShadowHighlightFilter01", -0.2, 0.2),
        highlightShadow("MVShadowHighlightFilter02", -0.4, 0.4),
        highlightShadow("MVShadowHighlightFilter03", -0.5, 0),
        highlightShadow("MVShadowHighlightFilter04", 0, 0.5),
    };
    return rows;
}
