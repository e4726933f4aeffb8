/*
 * Checks the lookup-table colour filters and the bundled pictures they read. A one-input lookup
 * filter is fed a colour table picture as a second input, and the preset looks are filter groups
 * that load their own tables, so throughGroup waits for the queue before pushing a frame. Other
 * tests check that every picture the filters load can be found and decoded, that lookup tables are
 * 512 × 512, and that the overlay pictures are mostly transparent.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioFadedLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioSoftEleganceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioWarmLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiolookupkerneltests {

namespace {

// Every colour level of each channel somewhere, opaque and half transparent.
Pixels colourRamp()
{
    Pixels pixels = Pixels::filled(32, 32, {0, 0, 0, 255});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels.set(x, y, {(x * 8 + y) % 256, (y * 8 + x * 3) % 256, (x * 37 + y * 11) % 256, y < 16 ? 255 : 128});
    return pixels;
}

std::shared_ptr<LumioPicture> bundlePicture(const std::string& name, const std::string& type)
{
    std::optional<std::filesystem::path> path = Bundle::main().pathForResource(name, type);
    // Returns null both when the resource is missing and when it fails to load, so callers can
    // test the result with one check.
    if (!path)
        return nullptr;
    Result<std::shared_ptr<LumioPicture>> picture = LumioPicture::withContentsOfURL(*path);
    return picture ? *picture : nullptr;
}

Pixels throughGroup(const std::shared_ptr<LumioFilterGroup>& group, const Pixels& input)
{
    onQueue([] {});   // the group's lookup pictures have reached their stages
    auto source = std::make_shared<RawSource>(input);
    source->addTarget(group);
    source->push();
    auto terminal = std::dynamic_pointer_cast<LumioFilter>(group->terminalFilter());
    // An empty picture is returned if the group's terminal is not a LumioFilter.
    return terminal ? readFramebuffer(*terminal) : Pixels{};
}

// A preset whose table is not in the bundle, so it shows what a look does without its picture.
class MissingLook : public LumioLookupPresetFilter {
protected:
    MissingLook() : LumioLookupPresetFilter("MissingLook", "lookup_missing.png") {}
};

}

TEST(LumioLookupFilter, TheIdentityTableReproducesItsInput)
{
    auto table = bundlePicture("lookup", "png");
    ASSERT_TRUE(table) << "the picture generator makes lookup.png";
    auto lookup = makeLumio<LumioLookupFilter>();
    const Pixels input = colourRamp();
    auto source = std::make_shared<RawSource>(input);
    source->addTarget(lookup);
    // The table goes in on input 1, the frame on input 0. The table is processed before the frame
    // is pushed, so it is already in place when the filter draws.
    table->addTarget(lookup, 1);
    table->processImage();
    source->push();
    const Pixels output = readFramebuffer(*lookup);
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x)
            ASSERT_TRUE(near(output.at(x, y), input.at(x, y), 1)) << x << ", " << y;
}

TEST(LumioLookupFilter, TheLooksChangeColoursAndAMissingTableLeavesThemAlone)
{
    const Pixels input = Pixels::filled(8, 8, {60, 120, 200, 255});
    for (auto group : std::initializer_list<std::shared_ptr<LumioFilterGroup>>{makeLumio<LumioWarmLookupFilter>(),
                                                                               makeLumio<LumioFadedLookupFilter>(),
                                                                               makeLumio<LumioSoftEleganceFilter>()}) {
        Rgba out = throughGroup(group, input).at(4, 4);
        EXPECT_FALSE(near(out, input.at(4, 4), 4)) << "a look changes the colour";
        // The second check guards against a look that changes the colour only by drawing black or
        // nothing.
        EXPECT_GT(out[0] + out[1] + out[2], 200) << "and draws a picture";
    }
    // With no table the output must match the input exactly.
    EXPECT_TRUE(near(throughGroup(makeLumio<MissingLook>(), input).at(4, 4), input.at(4, 4), 0));
}

TEST(LumioFilterPictures, TheBundleHoldsEveryPictureTheFiltersLoad)
{
    std::vector<std::pair<std::string, std::string>> resources = {{"lookup", "png"},
                                                                  {"lookup_soft_elegance_1", "png"},
                                                                  {"lookup_soft_elegance_2", "png"},
                                                                  {"lookup_warm", "png"},
                                                                  {"lookup_faded", "png"},
                                                                  {"dm", "jpg"},
                                                                  {"mv_lib", "png"},
                                                                  {"FilterImages/s0005/i0001", "jpg"},
                                                                  {"FilterImages/s0003/i0001", "jpg"}};
    // s0001 has six pictures, while s0002 and s0004 have nine each.
    for (int i = 1; i <= 9; ++i) {
        if (i <= 6)
            resources.push_back({"FilterImages/s0001/i000" + std::to_string(i), "png"});
        resources.push_back({"FilterImages/s0002/i000" + std::to_string(i), "png"});
        resources.push_back({"FilterImages/s0004/i000" + std::to_string(i), "png"});
    }
    for (const auto& [name, type] : resources) {
        auto picture = bundlePicture(name, type);
        ASSERT_TRUE(picture) << name << "." << type;
        // Only the lookup tables have a fixed size, 512 × 512.
        if (name.starts_with("lookup")) {
            EXPECT_EQ(picture->outputImageSize(), (Size{512, 512})) << name;
        }
    }
}

TEST(LumioFilterPictures, OverlaysAreMostlyTransparent)
{
    for (const char* name : {"FilterImages/s0001/i0002", "FilterImages/s0002/i0002", "FilterImages/s0004/i0002"}) {
        std::optional<std::filesystem::path> path = Bundle::main().pathForResource(name, "png");
        ASSERT_TRUE(path) << name;
        Result<Image> image = Image::withContentsOfFile(*path);
        ASSERT_TRUE(image) << name;
        Result<BitmapRef> pixels = image->bitmap();
        ASSERT_TRUE(pixels) << name;
        const BitmapRef& bitmap = *pixels;
        size_t clear = 0;
        for (int y = 0; y < bitmap->height; ++y)
            for (int x = 0; x < bitmap->width; ++x)
                clear += bitmap->pixel(x, y)[3] == 0;
        // More than half of the pixels must have alpha 0, not just half.
        EXPECT_GT(clear, size_t(bitmap->width) * size_t(bitmap->height) / 2) << name;
    }
}

}
