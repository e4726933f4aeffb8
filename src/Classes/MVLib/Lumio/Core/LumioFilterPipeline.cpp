/*
 * Builds and keeps a linear chain of filters between one source and one target, either from code
 * or from a property-list configuration checked against a filter registry. withConfiguration walks
 * the "Filters" entries, has the registry make each named class, and applies each listed setter
 * with an argument parsed by parseArgument and parseScalar before it constructs the pipeline. The
 * first refusal returns its error, and the filters built so far are dropped. Every change to the
 * filter list goes through refreshFilters, which rewires source, filters and target in order. The
 * read-back methods ask the last filter.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioFilterPipeline.h"

#include <cmath>
#include <cstdlib>
#include <regex>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

namespace {

using ArgumentType = LumioFilterRegistry::ArgumentType;
using Scalar = std::variant<double, Point, std::string>;

// Every refusal in this file goes through here, so each one logs two lines and returns an error
// carrying the detail.
Error parsingError(const std::string& detail)
{
    zlog::error("Sorry, a parsing error occurred.");
    zlog::error("Lumio pipeline configuration: ", detail);
    return makeError("pipeline configuration refused: " + detail);
}

// Parses the whole text as one finite double. strtod skips leading white space and trailing spaces
// are allowed; anything else after the number, an overflow or an infinite or NaN value gives none.
// For example "0.25 " gives 0.25, while "0.5x", "" and "inf" give none.
std::optional<double> number(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    while (*end == ' ')
        ++end;
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "float(0.5)", "CGPoint(0.5, 0.25)" or "NSString(text)", of the type the setter takes.
Result<Scalar> parseScalar(const std::string& text, ArgumentType type)
{
    // Static, so the pattern is compiled once. It reads the type name, then the first value up to
    // a comma or the closing parenthesis, then optional comma-separated values, of which group 3
    // keeps the last. For "CGPoint(0.5, 0.25)", group 2 is "0.5" and group 3 is "0.25".
    static const std::regex pattern(R"((float|CGPoint|NSString)\((.*?)(?:,\s*(.*?))*\))");
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return parsingError("no typed value in \"" + text + "\"");
    const std::string kind = match[1].str();
    // The setter's type becomes the name the text must carry, so "float(1)" given for a Point
    // setter is refused.
    const char* expected = type == ArgumentType::Float ? "float" : type == ArgumentType::Point ? "CGPoint" : "NSString";
    if (kind != expected)
        return parsingError("\"" + text + "\" is not the " + expected + " the setter takes");
    // A string takes group 2 as it stands, with no number check.
    if (kind == "NSString")
        return Scalar(match[2].str());
    std::optional<double> first = number(match[2].str());
    if (kind == "float") {
        if (!first)
            return parsingError("\"" + text + "\" is no number");
        return Scalar(*first);
    }
    // A point needs both groups to be numbers, so "CGPoint(0.5)", which has no group 3, is
    // refused.
    std::optional<double> second = match[3].matched ? number(match[3].str()) : std::nullopt;
    if (!first || !second)
        return parsingError("\"" + text + "\" is no point");
    return Scalar(Point{*first, *second});
}

// Maps a list type to the type of its elements so each item is parsed as a scalar; scalar types
// pass through unchanged.
ArgumentType elementType(ArgumentType type)
{
    switch (type) {
    case ArgumentType::FloatList: return ArgumentType::Float;
    case ArgumentType::PointList: return ArgumentType::Point;
    case ArgumentType::StringList: return ArgumentType::String;
    default: return type;
    }
}

// Every item must be a string holding a typed scalar; the first bad item refuses the whole list,
// and an empty array gives an empty list. std::get<T> matches because parseScalar returns double
// for float, Point for CGPoint and string for NSString.
template<class T>
Result<LumioFilterRegistry::Argument> listOf(const plist::Array& values, ArgumentType type)
{
    std::vector<T> list;
    for (const plist::Value& value : values) {
        const std::string* text = value.stringPtr();
        if (!text)
            return parsingError("a list value that is no string");
        Result<Scalar> scalar = parseScalar(*text, type);
        if (!scalar.ok())
            return scalar.error();
        list.push_back(std::get<T>(*scalar));
    }
    return LumioFilterRegistry::Argument(std::move(list));
}

// The consumer side of a filter. It is null for an output that takes no input, which the builder
// refuses and refreshFilters skips.
LumioInput* inputOf(const std::shared_ptr<LumioOutput>& filter) { return dynamic_cast<LumioInput*>(filter.get()); }

}

// Wires the given filters at once, so a new pipeline is already connected from source to target.
LumioFilterPipeline::LumioFilterPipeline(std::vector<std::shared_ptr<LumioOutput>> filters,
                                         std::shared_ptr<LumioOutput> input, std::shared_ptr<LumioInput> output)
    : m_filters(std::move(filters)), m_input(std::move(input)), m_output(std::move(output))
{
    refreshFilters();
}

// Scalar types need a string and list types need an array; None ignores `value` and gives an empty
// argument.
Result<LumioFilterRegistry::Argument> LumioFilterPipeline::parseArgument(const plist::Value& value, ArgumentType type)
{
    switch (type) {
    case ArgumentType::None: return LumioFilterRegistry::Argument();
    case ArgumentType::Float:
    case ArgumentType::Point:
    case ArgumentType::String: {
        const std::string* text = value.stringPtr();
        if (!text)
            return parsingError("a value that is no string");
        Result<Scalar> scalar = parseScalar(*text, type);
        if (!scalar.ok())
            return scalar.error();
        // Wraps whichever alternative parseScalar produced into the matching Argument alternative.
        return std::visit([](auto&& v) { return LumioFilterRegistry::Argument(v); }, *scalar);
    }
    case ArgumentType::FloatList:
    case ArgumentType::PointList:
    case ArgumentType::StringList: {
        const plist::Array* values = value.arrayPtr();
        if (!values)
            return parsingError("a value that is no list");
        if (type == ArgumentType::FloatList)
            return listOf<double>(*values, elementType(type));
        if (type == ArgumentType::PointList)
            return listOf<Point>(*values, elementType(type));
        return listOf<std::string>(*values, elementType(type));
    }
    }
    // Reached only for an ArgumentType value outside the enumerators.
    return parsingError("an unknown argument type");
}

Result<std::shared_ptr<LumioFilterPipeline>> LumioFilterPipeline::withConfiguration(const plist::Dict& configuration,
                                                                                    std::shared_ptr<LumioOutput> input,
                                                                                    std::shared_ptr<LumioInput> output,
                                                                                    const LumioFilterRegistry& registry)
{
    // A configuration without a "Filters" key, or with one that is no array, is refused.
    auto listed = configuration.find("Filters");
    const plist::Array* entries = listed == configuration.end() ? nullptr : listed->second.arrayPtr();
    if (!entries)
        return parsingError("no \"Filters\" list");

    std::vector<std::shared_ptr<LumioOutput>> filters;
    for (const plist::Value& entryValue : *entries) {
        const plist::Dict* entry = entryValue.dictPtr();
        if (!entry)
            return parsingError("a filter entry that is no dictionary");
        auto named = entry->find("FilterName");
        const std::string* className = named == entry->end() ? nullptr : named->second.stringPtr();
        if (!className)
            return parsingError("a filter entry without \"FilterName\"");
        // Only class names in the registry can be made, and the made filter must also be an input
        // to sit in the chain.
        std::shared_ptr<LumioOutput> filter = registry.makeFilter(*className);
        if (!filter || !inputOf(filter))
            return parsingError("the filter class \"" + *className + "\" is not allowed");

        auto attributes = entry->find("Attributes");
        if (attributes != entry->end()) {
            const plist::Dict* setters = attributes->second.dictPtr();
            if (!setters)
                return parsingError("\"Attributes\" of " + *className + " is no dictionary");
            for (const auto& [selector, value] : *setters) {
                const LumioFilterRegistry::Setter* setter = registry.setter(*className, selector);
                // The colon must agree with the registered type. A selector ending in ':' needs a
                // setter that takes an argument, and one without needs an action; a mismatch is
                // refused like an unknown selector.
                const bool takesArgument = !selector.empty() && selector.back() == ':';
                if (!setter || takesArgument != (setter->type != ArgumentType::None))
                    return parsingError("the setter \"" + selector + "\" of " + *className + " is not allowed");
                Result<LumioFilterRegistry::Argument> argument = parseArgument(value, setter->type);
                if (!argument.ok())
                    return argument.error();
                // Applied to the new filter before any wiring, so each filter is configured by the
                // time the pipeline connects it.
                setter->apply(*filter, *argument);
            }
        }
        filters.push_back(std::move(filter));
    }
    // Reached only when every entry was accepted; the constructor then wires the chain.
    return makeLumio<LumioFilterPipeline>(std::move(filters), std::move(input), std::move(output));
}

Result<std::shared_ptr<LumioFilterPipeline>>
LumioFilterPipeline::withConfigurationFile(const std::filesystem::path& path, std::shared_ptr<LumioOutput> input,
                                           std::shared_ptr<LumioInput> output, const LumioFilterRegistry& registry)
{
    // Read and parse failures are reported with the path in front.
    Result<plist::Value> read = plist::readFile(path, plist::kRecordFileBytes);
    if (!read.ok())
        return parsingError(path.string() + ": " + read.error().message);
    const plist::Dict* configuration = read->dictPtr();
    if (!configuration)
        return parsingError(path.string() + " holds no dictionary");
    return withConfiguration(*configuration, std::move(input), std::move(output), registry);
}

// Connects m_input to the first filter, each filter to the next, and the last to m_output,
// clearing a stage's targets before adding one, so each stage ends with at most one target. For
// source S, filters [A, B] and target T this gives S→A, A→B, B→T. Filters that take no input are
// skipped and their neighbours are joined across them. With a null m_input the first filter gets
// no source, but the rest still chain.
void LumioFilterPipeline::refreshFilters()
{
    std::shared_ptr<LumioOutput> previous = m_input;
    for (const std::shared_ptr<LumioOutput>& filter : m_filters) {
        LumioInput* input = inputOf(filter);
        if (!input) {
            zlog::error("Lumio pipeline: a filter that takes no input is left out");
            continue;
        }
        if (previous) {
            previous->removeAllTargets();
            // The aliasing constructor gives a LumioInput pointer that shares ownership with the
            // filter.
            previous->addTarget(std::shared_ptr<LumioInput>(filter, input));
        }
        previous = filter;
    }
    // With no filters and no source nothing is wired. With no filters but a source, the source
    // goes straight to the target below.
    if (!previous)
        return;
    previous->removeAllTargets();
    // A null target leaves the last stage with no targets at all.
    if (m_output)
        previous->addTarget(m_output);
}

void LumioFilterPipeline::addFilter(std::shared_ptr<LumioOutput> filter)
{
    m_filters.push_back(std::move(filter));
    refreshFilters();
}

void LumioFilterPipeline::addFilter(std::shared_ptr<LumioOutput> filter, size_t index)
{
    // An index past the end is clamped, so the filter is appended.
    m_filters.insert(m_filters.begin() + std::ptrdiff_t(std::min(index, m_filters.size())), std::move(filter));
    refreshFilters();
}

void LumioFilterPipeline::replaceFilterAtIndex(size_t index, std::shared_ptr<LumioOutput> filter)
{
    // An out-of-range index is ignored, with no rewiring.
    if (index >= m_filters.size())
        return;
    m_filters[index] = std::move(filter);
    refreshFilters();
}

void LumioFilterPipeline::removeFilterAtIndex(size_t index)
{
    if (index >= m_filters.size())
        return;
    m_filters.erase(m_filters.begin() + std::ptrdiff_t(index));
    refreshFilters();
}

void LumioFilterPipeline::removeAllFilters()
{
    // With the list empty, refreshFilters connects the source directly to the target.
    m_filters.clear();
    refreshFilters();
}

void LumioFilterPipeline::replaceAllFilters(std::vector<std::shared_ptr<LumioOutput>> filters)
{
    m_filters = std::move(filters);
    refreshFilters();
}

Image LumioFilterPipeline::currentFilteredFrame()
{
    // An empty list gives a null Image rather than touching back().
    return m_filters.empty() ? Image() : m_filters.back()->imageFromCurrentlyProcessedOutput();
}

Image LumioFilterPipeline::newCGImageFromCurrentFilteredFrame()
{
    return m_filters.empty() ? Image() : m_filters.back()->newCGImageFromCurrentlyProcessedOutput();
}

Image LumioFilterPipeline::newCGImageFromCurrentFilteredFrameWithOrientation(ImageOrientation orientation)
{
    return m_filters.empty() ? Image()
                             : m_filters.back()->newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
}
