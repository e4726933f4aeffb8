/*
 * Declares the scratch-overlay, coloured-sketch, distortion, grain, linear-light and
 * channel-grayscale presets as rows. The scratch rows are the only Overlay rows here, each blended
 * at mix 1 over a numbered picture series. The rest are chains, or graphs in which a clear stage
 * carries the photo into blend stages. The vector is built on the first call and returned by
 * reference.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

namespace {

// The series' pictures are PNGs numbered from 1 to `count`. For MVScratchFilter, "s0002" with 9
// gives i0001 to i0009, and a preview uses i0002 alone. Only the single `preStage` runs before the
// blend.
PresetRow overlay(std::string className, std::string series, int count, PresetStage preStage,
                  std::vector<PresetSetting> adjust)
{
    return {.className = std::move(className),
            .shape = PresetShape::Overlay,
            .stages = {std::move(preStage)},
            .series = std::move(series),
            .pictureCount = count,
            .pictureType = "png",
            .mix = 1.0f,
            .adjust = std::move(adjust)};
}

// Copied into each row that uses them, so no row shares a stage object with another.
const PresetStage s_clear{"", "LumioClearFilter", {}};
const PresetStage s_sketch{"", "LumioSketchFilter2", {}};

// Repeats the sketch stage `sketches` times, then tints the result. With 2 the chain is sketch,
// sketch, monochrome, and every row built here gets contrast 0.2 and saturation 1.4 on the adjust
// stage.
PresetRow tintedSketch(std::string className, int sketches, LumioFilterRegistry::Argument tint)
{
    std::vector<PresetStage> stages(size_t(sketches), s_sketch);
    stages.push_back({"", "LumioMonochromeFilter", {{"setColorRed:green:blue:", std::move(tint)}}});
    return chain(std::move(className), std::move(stages), {{"setContrast:", 0.2}, {"setSaturation:", 1.4}});
}

PresetRow oneStage(std::string className, PresetStage stage) { return chain(std::move(className), {std::move(stage)}); }

// One channel stage at intensity 0.1; the three rows pick red, green or blue.
PresetRow channel(std::string className, LumioFilterRegistry::Argument colourValue)
{
    return oneStage(
        std::move(className),
        {"", "LumioChannelFilter", {{"setColorRed:green:blue:", std::move(colourValue)}, {"setIntensity:", 0.1}}});
}

}

// Built on the first call; the order here is the order in which presetRows lists the family.
const std::vector<PresetRow>& overlaySketchPresetRows()
{
    static const std::vector<PresetRow> rows = {
        overlay("MVScratchFilter", "s0002", 9, s_clear, {{"setSaturation:", 0.0}}),
        overlay("MVScratchFilter02", "s0001", 6, s_clear, {{"setSaturation:", 0.0}}),
        overlay(
            "MVScratchFilter03", "s0001", 6,
            {"", "LumioMonochromeFilter", {{"setColorRed:green:blue:", colour(1.0, 0.5, 0.0)}, {"setIntensity:", 1.0}}},
            {{"setContrast:", 0.5}}),
        overlay("MVScratchFilter04", "s0004", 9, s_clear, {{"setSaturation:", 0.0}}),

        {.className = "MVSketchColored01",
         .shape = PresetShape::Graph,
         .stages = {{"C", "LumioClearFilter", {}},
                    {"G", "LumioGrayscaleFilter", {}},
                    {"S", "LumioSketchFilter2", {}},
                    {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.25}}}},
         .initial = {"C", "G"},
         .links = {{"G", "S"}, {"S", "A"}, {"C", "A"}},
         .last = "A"},
        {.className = "MVSketchColored02",
         .shape = PresetShape::Graph,
         .stages = {{"C", "LumioClearFilter", {}},
                    {"S", "LumioSketchFilter2", {}},
                    {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.4}}}},
         .initial = {"C", "S"},
         .links = {{"S", "A"}, {"C", "A"}},
         .last = "A",
         .adjust = {{"setContrast:", 1.0}, {"setSaturation:", 2.0}}},
        oneStage("MVSketchColored03",
                 {"",
                  "LumioColorMatrixFilter",
                  {{"setColorMatrix:", values({1.0, 0.5, 0, 0, 0, 1.0, 0, 0, 0, 0.5, 1.0, 0, 0, 0, 0, 1.0})}}}),
        tintedSketch("MVSketchColored04", 1, colour(0.6, 0.3, 0.1)),
        tintedSketch("MVSketchColored05", 1, colour(0.15, 0.5, 0.7)),
        tintedSketch("MVSketchColored06", 1, colour(0.6, 0.1, 0.6)),
        tintedSketch("MVSketchColored07", 2, colour(0.6, 0.3, 0.1)),
        tintedSketch("MVSketchColored08", 2, colour(0.15, 0.5, 0.7)),
        tintedSketch("MVSketchColored09", 2, colour(0.6, 0.1, 0.6)),

        oneStage("MVDistortionFilter01", {"", "LumioBulgeDistortionFilter", {{"setScale:", 0.7}}}),
        oneStage("MVDistortionFilter02", {"", "LumioPinchDistortionFilter", {}}),
        oneStage("MVDistortionFilter03", {"", "LumioStretchDistortionFilter", {}}),
        oneStage("MVDistortionFilter04", {"", "LumioMirrorFilter", {}}),
        oneStage("MVDistortionFilter05", {"", "LumioGridFilter", {}}),
        oneStage("MVDistortionFilter06", {"", "LumioDuplicateFilter", {}}),
        oneStage("MVDistortionFilter07", {"", "LumioFrameFilter", {}}),
        oneStage("MVDistortionFilter08", {"", "LumioSpaceFilter", {}}),
        oneStage("MVDistortionFilter09", {"", "LumioMirrorFilter", {{"setLeft:", 0.0}}}),
        oneStage("MVDistortionFilter10", {"", "LumioGridFilter", {{"setCount:", 2.0}}}),

        oneStage("MVGrainFilter01", {"", "LumioGrainFilter", {{"setIntensity:", 0.2}}}),
        chain("MVGrainFilter02",
              {{"", "LumioGrainFilter", {{"setIntensity:", 0.4}}},
               {"", "LumioGaussianBlurFilter", {{"setBlurSize:", 0.5}}}},
              {{"setContrast:", 0.3}, {"setSaturation:", 0.7}}),
        oneStage("MVGrainFilter03", {"", "LumioGrainFilter", {{"setIntensity:", 0.5}}}),
        chain("MVGrainFilter04",
              {{"", "LumioGrainFilter", {{"setIntensity:", 0.5}}}, {"", "LumioGrayscaleFilter", {}}}),

        {.className = "MVLinearLightBlendFilter",
         .shape = PresetShape::Graph,
         .stages = {{"C", "LumioClearFilter", {}},
                    {"G", "LumioGrayscaleFilter", {}},
                    {"O", "LumioOverlayBlendFilter", {}},
                    {"L", "LumioLinearLightFilter", {}},
                    {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.25}}}},
         .initial = {"C"},
         .links = {{"C", "G"}, {"C", "O"}, {"G", "O"}, {"C", "L"}, {"O", "A"}, {"L", "A"}},
         .last = "A"},
        {.className = "MVLinearLightBlendFilter02",
         .shape = PresetShape::Graph,
         .stages = {{"C", "LumioClearFilter", {}},
                    {"G", "LumioGrayscaleFilter", {}},
                    {"I", "LumioColorInvertFilter", {}},
                    {"B", "LumioGaussianBlurFilter", {{"setBlurSize:", 12.0}}},
                    {"L", "LumioLinearLightFilter", {}},
                    {"A", "LumioAlphaBlendFilter", {{"setMix:", 0.6}}},
                    {"O", "LumioOverlayBlendFilter", {}}},
         .initial = {"C"},
         .links = {{"C", "G"}, {"G", "I"}, {"I", "B"}, {"C", "L"}, {"C", "A"}, {"L", "A"}, {"A", "O"}, {"B", "O"}},
         .last = "O",
         .adjust = {{"setGamma:", -0.4}, {"setSaturation:", 0.9}}},

        channel("MVChannelGrayscaleFilter01", colour(1, 0, 0)),
        channel("MVChannelGrayscaleFilter02", colour(0, 1, 0)),
        channel("MVChannelGrayscaleFilter03", colour(0, 0, 1)),
    };
    return rows;
}
