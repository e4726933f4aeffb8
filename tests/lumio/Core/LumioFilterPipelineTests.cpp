/*
 * Tests for a pipeline that chains filters between an input and an output, built either directly
 * or from a property-list configuration naming filters and setters. Configurations are checked
 * against a registry of allowed filter classes, setters and argument types. Anything outside that
 * registry fails the result instead of building. The typed argument parser is also tested on its
 * own.
 */
#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterPipeline.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiofilterpipelinetests {

namespace {

// Builds the shape withConfiguration reads: a "Filters" array holding one entry, with a
// "FilterName" and an "Attributes" dictionary that maps setter names to typed argument texts.
plist::Dict configuration(const std::string& filterName, plist::Dict attributes)
{
    plist::Dict entry{{"FilterName", plist::Value(filterName)}, {"Attributes", plist::Value(std::move(attributes))}};
    return plist::Dict{{"Filters", plist::Value(plist::Array{plist::Value(std::move(entry))})}};
}

}

TEST(LumioFilterPipeline, ChainsItsFiltersBetweenInputAndOutput)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, {100, 100, 100, 255}));
    auto stray = std::make_shared<RecordingTarget>();
    source->addTarget(stray);
    auto output = std::make_shared<RecordingTarget>();
    // Built with no filters, the pipeline rewires the source to the output alone.
    auto pipeline = makeLumio<LumioFilterPipeline>(std::vector<std::shared_ptr<LumioOutput>>{}, source, output);
    EXPECT_EQ(source->targets(), (std::vector<std::shared_ptr<LumioInput>>{output}))
        << "empty: the input goes straight to the output, and its other targets are dropped";

    auto brighter = makeLumio<LumioColorAdjustFilter>();
    brighter->setBrightness(0.2);
    // Adding a filter inserts it between source and output, so the pushed frame now passes through
    // it.
    pipeline->addFilter(brighter);
    source->push();
    EXPECT_EQ(output->m_frames.size(), 1u);
    // The read-back frame carries the brightened value: 100 plus 0.2 × 255 gives about 151, within
    // 2.
    Image frame = pipeline->newCGImageFromCurrentFilteredFrameWithOrientation(ImageOrientation::Up);
    ASSERT_TRUE(frame);
    EXPECT_NEAR((*frame.bitmap())->pixel(0, 0)[0], 151, 2);
}

TEST(LumioFilterPipeline, BuildsFromAConfigurationOfAllowedFiltersAndSetters)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, {100, 100, 100, 255}));
    auto output = std::make_shared<RecordingTarget>();
    auto pipeline = LumioFilterPipeline::withConfiguration(
        configuration("LumioColorAdjustFilter", {{"setBrightness:", plist::Value("float(0.2)")}}), source, output);
    ASSERT_TRUE(pipeline.ok()) << pipeline.error().message;
    ASSERT_EQ((*pipeline)->filters().size(), 1u);
    auto* filter = dynamic_cast<LumioColorAdjustFilter*>((*pipeline)->filters()[0].get());
    ASSERT_TRUE(filter);
    EXPECT_DOUBLE_EQ(filter->brightness(), 0.2);
    source->push();
    EXPECT_EQ(output->m_frames.size(), 1u);
}

TEST(LumioFilterPipeline, RefusesAnythingOutsideTheRegistry)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, {0, 0, 0, 255}));
    struct Case {
        const char* what;
        plist::Dict configuration;
    };
    // Each configuration here must fail: a missing filter list, a class outside the registry, a
    // setter absent from the table, an argument whose type differs from the setter's, float text
    // that does not parse, and a type name the parser does not know.
    for (const Case& c : std::vector<Case>{
             {"no filter list", plist::Dict{}},
             {"an unknown class", configuration("NSFileManager", {})},
             {"a setter not in the table",
              configuration("LumioColorAdjustFilter", {{"setValue:forKey:", plist::Value("NSString(x)")}})},
             {"an argument of the wrong type",
              configuration("LumioColorAdjustFilter", {{"setBrightness:", plist::Value("CGPoint(0.5, 0.25)")}})},
             {"a number that is none",
              configuration("LumioColorAdjustFilter", {{"setBrightness:", plist::Value("float(rm -rf)")}})},
             {"an unknown type",
              configuration("LumioColorAdjustFilter", {{"setBrightness:", plist::Value("int(1)")}})}}) {
        // No output is given, since only the refusal is checked.
        EXPECT_FALSE(LumioFilterPipeline::withConfiguration(c.configuration, source, nullptr).ok()) << c.what;
    }
}

TEST(LumioFilterPipeline, ParsesTypedArguments)
{
    using Type = LumioFilterRegistry::ArgumentType;
    // parseArgument returns a result holding a variant, and the test reads the alternative that
    // matches the type it asked for.
    auto point = LumioFilterPipeline::parseArgument(plist::Value("CGPoint(0.5, 0.25)"), Type::Point);
    ASSERT_TRUE(point.ok());
    EXPECT_EQ(std::get<Point>(*point), (Point{0.5, 0.25}));

    // A float list comes from an array of "float(...)" texts, and the numbers keep their order.
    auto list = LumioFilterPipeline::parseArgument(
        plist::Value(plist::Array{plist::Value("float(1)"), plist::Value("float(-2.5)")}), Type::FloatList);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(std::get<std::vector<double>>(*list), (std::vector<double>{1, -2.5}));

    auto text = LumioFilterPipeline::parseArgument(plist::Value("NSString(hello)"), Type::String);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(std::get<std::string>(*text), "hello");
    // A point needs two components, so one alone is refused.
    EXPECT_FALSE(LumioFilterPipeline::parseArgument(plist::Value("CGPoint(0.5)"), Type::Point).ok());
}

}
