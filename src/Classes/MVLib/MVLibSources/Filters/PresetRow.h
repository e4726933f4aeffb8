#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"

// A preset filter as data: its stages with their constants, how they are wired and what it sets on its adjust
// stage. PresetBuilder turns a row into an MVFilter, so a preset is a row, not a class of its own.
//
// Shapes:
//   Chain    the stages in order, each feeding the next, the last feeding the adjust stage.
//   Graph    the labelled stages, every one a member of the group; `links` are made in order (the first source
//            linked to a two-input stage is its first input), `initial` take the group's input, `last` feeds
//            the adjust stage. A stage of class "LumioPicture" is the preset's one overlay picture.
//   Variant  the `base` preset, a tint for a non-zero `sepia` code (1 brown, 2 blue) and `saturation` on the
//            adjust stage.
//   Overlay  the chain of stages blended at `mix` with the pictures of `series` (i0001 ... i00NN of `type`).
enum class PresetShape { Chain, Graph, Variant, Overlay };

struct PresetSetting {
    // The setter as the pipeline names it ("setMix:"), or "initWithRadius:" for a stage made with an argument.
    std::string selector;
    LumioFilterRegistry::Argument value;
};

struct PresetStage {
    std::string label;   // how links name the stage in a graph; empty in a chain
    std::string className;
    std::vector<PresetSetting> settings;
};

struct PresetLink {
    std::string from;
    std::string to;
};

struct PresetRow {
    std::string className;
    PresetShape shape = PresetShape::Chain;
    std::vector<PresetStage> stages = {};
    std::vector<std::string> initial = {};
    std::vector<PresetLink> links = {};
    std::string last = {};
    std::string base = {};
    float saturation = 1;
    int32_t sepia = 0;
    std::string series = {};
    int pictureCount = 0;
    std::string pictureType = {};
    float mix = 1;
    // Contrast, saturation, gamma and brightness set on the adjust stage, in the order given.
    std::vector<PresetSetting> adjust = {};
};

// A row of stages run one after another, the shape most rows have.
inline PresetRow chain(std::string className, std::vector<PresetStage> stages, std::vector<PresetSetting> adjust = {})
{
    return {.className = std::move(className),
            .shape = PresetShape::Chain,
            .stages = std::move(stages),
            .adjust = std::move(adjust)};
}

// Values as rows write them.
inline LumioFilterRegistry::Argument colour(double red, double green, double blue)
{
    return std::vector<double>{red, green, blue};
}
inline LumioFilterRegistry::Argument colour(double red, double green, double blue, double alpha)
{
    return std::vector<double>{red, green, blue, alpha};
}
inline LumioFilterRegistry::Argument points(std::initializer_list<Point> list) { return std::vector<Point>(list); }
inline LumioFilterRegistry::Argument values(std::initializer_list<double> list) { return std::vector<double>(list); }

// The rows of each family, in the order the families are listed; presetRows() is all of them.
const std::vector<PresetRow>& vintageColourPresetRows();
const std::vector<PresetRow>& gradientBleachPresetRows();
const std::vector<PresetRow>& overlaySketchPresetRows();
const std::vector<PresetRow>& singleEffectPresetRows();
const std::vector<PresetRow>& presetVariantRows();
const std::vector<const PresetRow*>& presetRows();
// The row of a preset class, or null.
const PresetRow* presetRow(const std::string& className);
