/*
 * Builds the static catalogue of vintage, colour and colour-pick preset rows, each pairing a class
 * name with the filter stages that make its look. Most rows are linear chains of stages. Some are
 * graphs whose stages are named and wired by links. Small local helpers build the shapes several
 * rows share: the false-colour and tone-curve pair blended together, a single monochrome or
 * colour-pick stage, and a three-channel tone curve. The table is made once, on first use, and
 * handed out by reference.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

// The false-colour and tone-curve pair blended by their alpha that three vintage looks share.
PresetRow falseColourCurve(std::string className, LumioFilterRegistry::Argument first,
                           LumioFilterRegistry::Argument second, LumioFilterRegistry::Argument curve, double mix,
                           std::vector<PresetSetting> adjust = {})
{
    // "F" and "T" are both fed the source image through initial, both feed the alpha blend "A",
    // and "A" is the row's output. The mix argument becomes A's blend weight, e.g. 0.75 for
    // MVVintageFilter and 0.5 for MVVintageFilter09. Any adjust settings pass through unchanged;
    // MVVintageFilter09 uses this to add a contrast of 0.2.
    return {.className = std::move(className),
            .shape = PresetShape::Graph,
            .stages = {{"F",
                        "LumioFalseColorFilter",
                        {{"setFirstColorRed:green:blue:", std::move(first)},
                         {"setSecondColorRed:green:blue:", std::move(second)}}},
                       {"T", "LumioToneCurveFilter", {{"setRgbCompositeControlPoints:", std::move(curve)}}},
                       {"A", "LumioAlphaBlendFilter", {{"setMix:", mix}}}},
            .initial = {"F", "T"},
            .links = {{"F", "A"}, {"T", "A"}},
            .last = "A",
            .adjust = std::move(adjust)};
}

// One unnamed monochrome stage. Only graph rows name their stages, because their links refer to
// stages by name. Intensity sets how strongly the tint applies, e.g. 0.4 for MVColorFilter05, and
// adjust carries extra settings such as that row's contrast of 0.2.
PresetRow monochrome(std::string className, LumioFilterRegistry::Argument colourValue, double intensity,
                     std::vector<PresetSetting> adjust = {})
{
    return chain(std::move(className),
                 {{"",
                   "LumioMonochromeFilter",
                   {{"setColorRed:green:blue:", std::move(colourValue)}, {"setIntensity:", intensity}}}},
                 std::move(adjust));
}

// One unnamed stage whose only setting is the key colour handed to the colour-pick filter. It
// takes no adjust settings.
PresetRow colourPick(std::string className, LumioFilterRegistry::Argument key)
{
    return chain(std::move(className),
                 {{"", "LumioColorPickFilter", {{"setColorToReplaceRed:green:blue:", std::move(key)}}}});
}

// A tone curve with separate control points for each channel, each given as (input, output) pairs.
// For example, a blue curve of {0, 0.2} to {1, 0.9} lifts black to 0.2 and caps white at 0.9.
PresetStage curves(LumioFilterRegistry::Argument red, LumioFilterRegistry::Argument green,
                   LumioFilterRegistry::Argument blue)
{
    return {"",
            "LumioToneCurveFilter",
            {{"setRedControlPoints:", std::move(red)},
             {"setGreenControlPoints:", std::move(green)},
             {"setBlueControlPoints:", std::move(blue)}}};
}

}

const std::vector<PresetRow>& vintageColourPresetRows()
{
    // The function-local static is built on the first call only, and C++ makes that first
    // initialisation happen once even across threads. There are 26 rows: nine vintage, eleven
    // colour and six colour-pick. MVVintageFilter06 is wired by hand: B (brightness) and M
    // (monochrome) both read the source; A blends B with M at a mix of 0.7; X multiply-blends B
    // with A and is the output.
    static const std::vector<PresetRow> rows = {
        falseColourCurve("MVVintageFilter", colour(1, 0.9, 0), colour(1, 0, 0), points({{0, 0}, {0.4, 0.6}, {1, 1}}),
                         0.75),
        chain("MVVintageFilter02",
              {{"", "LumioContrastFilter", {{"setContrast:", 1.2}}},
               curves(points({{0, 0}, {0.2, 0.3}, {0.8, 0.9}, {1, 1}}), points({{0, 0}, {0.2, 0.4}, {1, 1}}),
                      points({{0, 0}, {0.5, 0.7}, {1, 1}}))}),
        chain("MVVintageFilter03",
              {curves(points({{0, 0}, {0.3, 0.2}, {0.8, 0.9}, {1, 0.95}}), points({{0, 0}, {0.4, 0.5}, {1, 0.95}}),
                      points({{0, 0.2}, {0.3, 0.4}, {0.7, 0.6}, {1, 0.8}}))}),
        chain("MVVintageFilter04",
              {curves(points({{0, 0}, {0.35, 0.32}, {1, 0.85}}), points({{0, 0}, {0.35, 0.32}, {0.75, 0.8}, {1, 1}}),
                      points({{0, 0.2}, {1, 0.9}})),
               {"", "LumioSaturationFilter", {{"setSaturation:", 0.9}}}}),
        chain("MVVintageFilter05",
              {curves(points({{0, 0}, {0.3, 0.25}, {0.7, 0.75}, {1, 1}}),
                      points({{0, 0}, {0.25, 0.2}, {0.75, 0.8}, {1, 1}}), points({{0, 0.1}, {1, 0.9}})),
               {"", "LumioBrightnessFilter", {{"setBrightness:", 0.1}}},
               {"", "LumioContrastFilter", {{"setContrast:", 1.2}}}}),
        {.className = "MVVintageFilter06",
         .shape = PresetShape::Graph,
         .stages = {{"B", "LumioBrightnessFilter", {{"setBrightness:", 0.15}}},
                    {"M", "LumioMonochromeFilter", {{"setColorRed:green:blue:", colour(0.5, 0.9, 0.7)}}},
                    {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.7}}},
                    {"X", "LumioMultiplyBlendFilter", {}}},
         .initial = {"B", "M"},
         .links = {{"B", "A"}, {"M", "A"}, {"B", "X"}, {"A", "X"}},
         .last = "X"},
        chain("MVVintageFilter07",
              {curves(points({{0, 0}, {1, 0.9}}), points({{0, 0}, {0.4, 0.3}, {0.6, 0.7}, {1, 1}}),
                      points({{0, 0.1}, {0.3, 0.35}, {1, 0.85}})),
               {"", "LumioBrightnessFilter", {{"setBrightness:", 0.2}}}}),
        falseColourCurve("MVVintageFilter08", colour(0.2, 0.6, 0.2), colour(0.6, 0, 0),
                         points({{0, 0}, {0.2, 0.3}, {0.8, 0.7}, {1, 1}}), 0.6),
        falseColourCurve("MVVintageFilter09", colour(0.5, 0.4, 0.2), colour(0.3, 0.5, 0.7),
                         points({{0, 0.1}, {0.3, 0.2}, {0.7, 0.8}, {1, 0.9}}), 0.5, {{"setContrast:", 0.2}}),

        monochrome("MVColorFilter", colour(0, 0.4, 1), 0.5),
        chain("MVColorFilter02",
              {{"", "LumioContrastFilter", {{"setContrast:", 1.7}}},
               {"", "LumioSaturationFilter", {{"setSaturation:", 0.9}}},
               {"", "LumioBrightnessFilter", {{"setBrightness:", 0.1}}}}),
        monochrome("MVColorFilter03", colour(0.1, 1, 0), 0.5),
        chain("MVColorFilter04", {{"", "LumioExposureFilter", {{"setExposure:", 0.7}}}}),
        monochrome("MVColorFilter05", colour(0.1, 0, 0.3), 0.4, {{"setContrast:", 0.2}}),
        monochrome("MVColorFilter06", colour(1, 0.7, 0.7), 0.5, {{"setContrast:", -0.4}}),
        chain("MVColorFilter07",
              {{"", "LumioContrastFilter", {{"setContrast:", 1.5}}},
               curves(points({{0, 0}, {0.2, 0.15}, {0.65, 0.75}, {1, 1}}), points({{0, 0}, {0.6, 0.65}, {1, 1}}),
                      points({{0, 0}, {1, 0.85}}))}),
        monochrome("MVColorFilter08", colour(1, 0.2, 0), 0.5),
        chain("MVColorFilter09",
              {{"",
                "LumioToneCurveFilter",
                {{"setRGBControlPoints:",
                  points({{0, 0}, {0.1, 0.3}, {0.25, 0.25}, {0.75, 0.75}, {0.9, 0.7}, {1, 1}})}}}}),
        chain("MVColorFilter10",
              {{"", "LumioContrastFilter", {{"setContrast:", 1.2}}},
               curves(points({{0, 0}, {0.2, 0.1}, {0.8, 0.9}, {1, 1}}),
                      points({{0, 0}, {0.2, 0.15}, {0.8, 0.85}, {1, 1}}), points({{0, 0.1}, {1, 0.9}}))}),
        chain("MVColorFilter11",
              {{"", "LumioContrastFilter", {{"setContrast:", 0.7}}},
               curves(points({{0, 0}, {0.15, 0.25}, {1, 1}}), points({{0, 0}, {0.8, 0.9}, {1, 1}}),
                      points({{0, 0.1}, {0.8, 0.95}, {1, 1}}))}),

        colourPick("MVColorPickFilter01", colour(0, 1, 0)),
        colourPick("MVColorPickFilter02", colour(1, 0, 0)),
        colourPick("MVColorPickFilter03", colour(0, 0, 1)),
        colourPick("MVColorPickFilter04", colour(1, 0, 1)),
        colourPick("MVColorPickFilter05", colour(1, 1, 0)),
        colourPick("MVColorPickFilter06", colour(0, 1, 1)),
    };
    // The reference stays valid for the rest of the program, since it refers to the static.
    return rows;
}
