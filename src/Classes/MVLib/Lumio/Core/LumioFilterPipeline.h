#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"

class LumioInput;
class LumioOutput;

// An ordered chain of filters between one source and one target, rewired on every change of the list (which
// drops every other target of the source and of the filters). It can be built from a configuration: a "Filters"
// list of entries naming a "FilterName" and "Attributes" (setter to argument: "float(0.5)", "CGPoint(0.5, 0.25)",
// "NSString(text)", or a list of such), all of which must be in the filter registry.
class LumioFilterPipeline {
public:
    // An error ("Sorry, a parsing error occurred." is logged) for a configuration the registry does not allow.
    static Result<std::shared_ptr<LumioFilterPipeline>>
    withConfiguration(const plist::Dict& configuration, std::shared_ptr<LumioOutput> input,
                      std::shared_ptr<LumioInput> output,
                      const LumioFilterRegistry& registry = LumioFilterRegistry::standard());
    static Result<std::shared_ptr<LumioFilterPipeline>>
    withConfigurationFile(const std::filesystem::path& path, std::shared_ptr<LumioOutput> input,
                          std::shared_ptr<LumioInput> output,
                          const LumioFilterRegistry& registry = LumioFilterRegistry::standard());

    void addFilter(std::shared_ptr<LumioOutput> filter);
    void addFilter(std::shared_ptr<LumioOutput> filter, size_t index);
    void replaceFilterAtIndex(size_t index, std::shared_ptr<LumioOutput> filter);
    void removeFilterAtIndex(size_t index);
    void removeAllFilters();
    void replaceAllFilters(std::vector<std::shared_ptr<LumioOutput>> filters);

    // The last filter's read-back (a null image without filters); the first two in the device's orientation.
    Image currentFilteredFrame();
    Image newCGImageFromCurrentFilteredFrame();
    Image newCGImageFromCurrentFilteredFrameWithOrientation(ImageOrientation orientation);

    // Plain accessors: the setters do not rewire (replaceAllFilters does).
    const std::vector<std::shared_ptr<LumioOutput>>& filters() const { return m_filters; }
    void setFilters(std::vector<std::shared_ptr<LumioOutput>> filters) { m_filters = std::move(filters); }
    const std::shared_ptr<LumioOutput>& input() const { return m_input; }
    void setInput(std::shared_ptr<LumioOutput> input) { m_input = std::move(input); }
    const std::shared_ptr<LumioInput>& output() const { return m_output; }
    void setOutput(std::shared_ptr<LumioInput> output) { m_output = std::move(output); }

    // One attribute value of a configuration as the argument of a setter of `type`; an error when it is not.
    static Result<LumioFilterRegistry::Argument> parseArgument(const plist::Value& value,
                                                               LumioFilterRegistry::ArgumentType type);

protected:
    // Filters are outputs that are also inputs (filters or filter groups).
    LumioFilterPipeline(std::vector<std::shared_ptr<LumioOutput>> filters, std::shared_ptr<LumioOutput> input,
                        std::shared_ptr<LumioInput> output);

private:
    void refreshFilters();

    std::vector<std::shared_ptr<LumioOutput>> m_filters;
    std::shared_ptr<LumioOutput> m_input;
    std::shared_ptr<LumioInput> m_output;
};
