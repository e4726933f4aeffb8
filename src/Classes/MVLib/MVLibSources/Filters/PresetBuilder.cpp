/*
 * Turns a PresetRow into an MVFilter according to its shape. A chain hands its stages to the
 * filter in order, and a graph makes labelled stages and wires them by the row's links. A variant
 * goes to MVFilter's base-class constructor, and an overlay blends a pre-chain with the series'
 * pictures. Every ordinary stage goes through makeStage, which builds the stage and then applies
 * its settings in row order. After the shape-specific build, the class name is set and then the
 * adjust settings are applied to the filter's adjust stage.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/PresetBuilder.h"

#include <cstdio>
#include <map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "src/Classes/MVLib/MVLibSources/Filters/PresetStageSetters.h"

namespace {

// Only the first setting can be a constructor. When it is, it builds the stage and is consumed, so
// {"initWithRadius:", 4.0} is not applied again as a setter. Otherwise the registry makes the
// stage with its defaults. A class that neither can make gives null, and every caller drops it.
std::shared_ptr<LumioOutput> makeStage(const PresetStage& stage)
{
    std::shared_ptr<LumioOutput> filter;
    auto settings = stage.settings.begin();
    if (settings != stage.settings.end() && PresetStageSetters::isConstructor(*settings))
        filter = PresetStageSetters::construct(stage.className, *settings++);
    else
        filter = MVFilterClassRegistry::standard().makeFilter(stage.className);
    if (!filter)
        return nullptr;
    for (; settings != stage.settings.end(); ++settings)
        PresetStageSetters::apply(*filter, stage.className, *settings);
    return filter;
}

// A picture that covers nothing: stands in for a missing resource so that the preset still renders the photo.
std::shared_ptr<LumioPicture> transparentPicture()
{
    Bitmap bitmap(1, 1);
    return makeLumio<LumioPicture>(Image(std::move(bitmap)));
}

std::shared_ptr<LumioPicture> pictureFromFile(const std::filesystem::path& file)
{
    Result<Image> image = Image::withContentsOfFile(file);
    if (!image) {
        zlog::error("Preset: the overlay picture ", file.string(), " cannot be read: ", image.error().message);
        return nullptr;
    }
    return makeLumio<LumioPicture>(*image);
}

// Splits at the last dot into name and type for the bundle, so "FilterImages/s0005/i0001.jpg" is
// looked up as "FilterImages/s0005/i0001" of type "jpg". This never returns null: a missing or
// unreadable file becomes the transparent picture, so the graph still has a stage under the
// picture's label.
std::shared_ptr<LumioPicture> resourcePicture(const std::string& resource)
{
    const auto dot = resource.rfind('.');
    std::optional<std::filesystem::path> path = Bundle::main().pathForResource(
        resource.substr(0, dot), dot == std::string::npos ? std::string() : resource.substr(dot + 1));
    std::shared_ptr<LumioPicture> picture = path ? pictureFromFile(*path) : nullptr;
    if (!picture) {
        zlog::error("Preset: the picture ", resource, " is missing from the resources; it is left out");
        picture = transparentPicture();
    }
    return picture;
}

// Each adjust setting is applied as if the adjust stage were a LumioColorAdjustFilter, in the
// order the row gives.
void setAdjust(MVFilter& filter, const PresetRow& row)
{
    for (const PresetSetting& setting : row.adjust)
        PresetStageSetters::apply(*filter.adjustFilter(), "LumioColorAdjustFilter", setting);
}

// Stages that cannot be made are dropped, so their neighbours in the row end up adjacent in the
// chain.
std::shared_ptr<MVFilter> buildChain(const PresetRow& row)
{
    auto filter = MVFilter::make();
    std::vector<std::shared_ptr<LumioOutput>> stages;
    for (const PresetStage& stage : row.stages)
        if (auto made = makeStage(stage))
            stages.push_back(std::move(made));
    filter->prepareFilters(stages);
    return filter;
}

std::shared_ptr<MVFilter> buildGraph(const PresetRow& row)
{
    auto filter = MVFilter::make();
    std::map<std::string, std::shared_ptr<LumioOutput>> stages;
    std::shared_ptr<LumioPicture> picture;
    for (const PresetStage& stage : row.stages) {
        // A picture stage bypasses makeStage. Its first setting, if it is a string, names the
        // resource; otherwise the name is empty and resourcePicture logs it and substitutes the
        // transparent picture. Each picture stage replaces the overlay list, so only the last one
        // stays an overlay. A picture is stored under its label for links but is not added with
        // addFilter.
        if (stage.className == "LumioPicture") {
            const auto* resource =
                stage.settings.empty() ? nullptr : std::get_if<std::string>(&stage.settings[0].value);
            picture = resourcePicture(resource ? *resource : std::string());
            filter->setOverlays({picture});
            stages[stage.label] = picture;
            continue;
        }
        if (auto made = makeStage(stage)) {
            filter->addFilter(made);
            stages[stage.label] = std::move(made);
        }
    }
    auto find = [&](const std::string& label) -> std::shared_ptr<LumioOutput> {
        auto found = stages.find(label);
        if (found == stages.end()) {
            zlog::error("Preset: ", row.className, " names a stage \"", label, "\" it does not have");
            return nullptr;
        }
        return found->second;
    };
    for (const PresetLink& link : row.links) {
        auto from = find(link.from);
        // A target that is not a LumioInput, such as a picture, casts to null. That link is
        // skipped, as is a link naming a label the row does not have.
        auto to = std::dynamic_pointer_cast<LumioInput>(find(link.to));
        if (from && to)
            from->addTarget(to);
    }
    if (auto last = find(row.last))
        last->addTarget(filter->adjustFilter());
    std::vector<std::shared_ptr<LumioOutput>> initial;
    for (const std::string& label : row.initial)
        if (auto stage = find(label))
            initial.push_back(stage);
    filter->setInitialFilters(initial);
    // The picture is processed only after all links and the initial stages are set, so its targets
    // are already attached.
    if (picture)
        picture->processImage();
    return filter;
}

// Each picture that loads is processed at once. The pre-stages are made whether or not any picture
// loads; with no pictures they form a plain chain, and the mix is not used.
std::shared_ptr<MVFilter> buildOverlay(const PresetRow& row, const std::vector<std::filesystem::path>& files)
{
    std::vector<std::shared_ptr<LumioPicture>> pictures;
    for (const auto& file : files) {
        if (auto picture = pictureFromFile(file)) {
            picture->processImage();
            pictures.push_back(std::move(picture));
        }
    }
    std::vector<std::shared_ptr<LumioOutput>> preItems;
    for (const PresetStage& stage : row.stages)
        if (auto made = makeStage(stage))
            preItems.push_back(std::move(made));
    if (pictures.empty()) {
        zlog::error("Preset: ", row.className, " has none of its overlay pictures; it shows the photo without them");
        auto filter = MVFilter::make();
        filter->prepareFilters(preItems);
        return filter;
    }
    return MVFilter::withOverlays(std::move(pictures), preItems, row.mix);
}

}

namespace PresetBuilder {

std::vector<std::filesystem::path> overlayFiles(const PresetRow& row, bool forPreview)
{
    std::vector<std::filesystem::path> files;
    // A preview asks for picture 2 alone; otherwise pictures 1 through pictureCount are requested,
    // so a count of 0 gives no files. For series "s0002" and number 3 the name is
    // "FilterImages/s0002/i0003". Missing pictures are left out, so the list can be shorter than
    // the count.
    for (int number = forPreview ? 2 : 1; number <= (forPreview ? 2 : row.pictureCount); ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "FilterImages/%s/i%04d", row.series.c_str(), number);
        if (auto path = Bundle::main().pathForResource(name, row.pictureType))
            files.push_back(*path);
        else
            zlog::error("Preset: the overlay picture ", name, ".", row.pictureType, " is missing from the resources");
    }
    return files;
}

std::shared_ptr<MVFilter> buildWithOverlayFiles(const PresetRow& row, const std::vector<std::filesystem::path>& files)
{
    auto filter = buildOverlay(row, files);
    filter->setClassName(row.className);
    setAdjust(*filter, row);
    return filter;
}

std::shared_ptr<MVFilter> build(const PresetRow& row, bool forPreview)
{
    // Overlay rows return here, with the name and adjust settings applied by
    // buildWithOverlayFiles, so the Overlay case below is not reached through this path.
    if (row.shape == PresetShape::Overlay)
        return buildWithOverlayFiles(row, overlayFiles(row, forPreview));
    std::shared_ptr<MVFilter> filter;
    switch (row.shape) {
    case PresetShape::Chain: filter = buildChain(row); break;
    case PresetShape::Graph: filter = buildGraph(row); break;
    // The variant's own adjust settings, if any, are still applied after MVFilter has applied its
    // saturation and sepia.
    case PresetShape::Variant: filter = MVFilter::withBaseFilterClassName(row.base, row.saturation, row.sepia); break;
    case PresetShape::Overlay: break;
    }
    filter->setClassName(row.className);
    setAdjust(*filter, row);
    return filter;
}

}
