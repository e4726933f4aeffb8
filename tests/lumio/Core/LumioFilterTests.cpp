/*
 * Tests for the single-input filter: how input rotation maps pixels, and how filters sharing one
 * compiled program keep their own uniform values. They also cover how the framebuffer is capped
 * and rebuilt, how forced sizes hold and lift, and when a shader counts as reading each texture at
 * the drawn pixel. Most tests push a small raw image from RawSource into a filter, read its
 * framebuffer back with readFramebuffer, and compare channels within a tolerance. Size changes
 * that must run on the video processing queue go through onQueue.
 */
#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSampling.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiofiltertests {

namespace {

// A kernel whose output is its "level" uniform in red, and the sum of its "weights" array in green.
class LevelFilter : public LumioFilter {
public:
    // Looks the level uniform's location up once in the program. The weights array is set by name
    // instead, through setFloatArray.
    LevelFilter()
        : LumioFilter("varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
                      "uniform lowp float level; uniform lowp float weights[3]; "
                      "void main() { lowp vec4 c = texture2D(inputImageTexture, textureCoordinate); "
                      "gl_FragColor = vec4(level, weights[0] + weights[1] + weights[2], c.b, 1.0); }")
    {
        m_levelUniform = m_filterProgram->uniformIndex("level");
    }
    // Stores the value for this filter. The sharing test below shows the value is applied at this
    // filter's own draw, not left in the program for others.
    void setLevel(float level) { setFloat(level, m_levelUniform); }

private:
    // Holds -1 until looked up, the same value uniformIndex answers for a name it cannot find.
    GLint m_levelUniform = -1;
};

}

TEST(LumioFilter, RotationsMoveAMarkedPixelWhereTheyShould)
{
    // A 3 × 2 black image with one red pixel at the top-left corner, so each rotation shows as the
    // place that pixel ends up.
    Pixels input = Pixels::filled(3, 2, {0, 0, 0, 255});
    input.set(0, 0, {255, 0, 0, 255});
    auto source = std::make_shared<RawSource>(input);
    struct Case {
        LumioRotationMode rotation;
        int width, height, x, y;
    };
    // Each case gives the expected output width and height and the marked pixel's place. Quarter
    // turns swap the sides to 2 × 3, so RotateLeft moves (0,0) to (0,2) and RotateRight moves it
    // to (1,0). Rotate180 sends it to the opposite corner, (2,1).
    for (auto c : std::initializer_list<Case>{{LumioNoRotation, 3, 2, 0, 0},
                                              {LumioRotateLeft, 2, 3, 0, 2},
                                              {LumioRotateRight, 2, 3, 1, 0},
                                              {LumioFlipVertical, 3, 2, 0, 1},
                                              {LumioFlipHorizontal, 3, 2, 2, 0},
                                              {LumioRotateRightFlipVertical, 2, 3, 0, 0},
                                              {LumioRotateRightFlipHorizontal, 2, 3, 1, 2},
                                              {LumioRotate180, 3, 2, 2, 1}}) {
        // A fresh filter per case, removed again at the end, so each push reaches only the filter
        // under test.
        auto filter = makeLumio<LumioFilter>();
        filter->setInputRotation(c.rotation, 0);
        source->addTarget(filter);
        source->push();
        Pixels output = readFramebuffer(*filter);
        ASSERT_EQ(output.width, c.width) << "rotation " << c.rotation;
        ASSERT_EQ(output.height, c.height) << "rotation " << c.rotation;
        for (int y = 0; y < output.height; ++y)
            for (int x = 0; x < output.width; ++x) {
                const bool marked = x == c.x && y == c.y;
                EXPECT_TRUE(near(output.at(x, y), marked ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255}))
                    << "rotation " << c.rotation << " at " << x << ", " << y;
            }
        source->removeTarget(filter);
    }
}

TEST(LumioFilter, FiltersSharingAProgramKeepTheirOwnUniformValues)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {0, 0, 0, 255}));
    // Both are built from the same shader text, so they share one program object, as checked next.
    auto low = std::make_shared<LevelFilter>();
    auto high = std::make_shared<LevelFilter>();
    ASSERT_EQ(low->filterProgram(), high->filterProgram());
    low->setLevel(0.9f);
    low->setLevel(0.25f);   // the later value replaces the earlier
    high->setLevel(0.75f);
    source->addTarget(low);
    source->addTarget(high);

    // The second round proves each filter's value survives the other filter drawing with the same
    // program in between. Levels 0.25 and 0.75 read back as about 64 and 191 (level × 255).
    for (int round = 0; round < 2; ++round) {
        source->push();   // draws low, then high, with the one program
        EXPECT_NEAR(readFramebuffer(*low).at(1, 1)[0], 64, 2) << "round " << round;
        EXPECT_NEAR(readFramebuffer(*high).at(1, 1)[0], 191, 2) << "round " << round;
    }
}

TEST(LumioFilter, AFloatArrayUniformKeepsACopyOfTheValues)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, {0, 0, 0, 255}));
    auto filter = std::make_shared<LevelFilter>();
    source->addTarget(filter);
    {
        // Weights 0.25 + 0.25 + 0 sum to 0.5, read back as about 128 in green. The vector is
        // overwritten with ones and then destroyed before any draw, so that result shows the
        // filter copied the values at the call.
        std::vector<GLfloat> weights{0.25f, 0.25f, 0.0f};
        filter->setFloatArray(weights.data(), weights.size(), "weights");
        weights.assign({1, 1, 1});   // the caller's array changes, then goes
    }
    source->push();
    // Pushed twice, so the copy must still be there on a later draw.
    source->push();
    EXPECT_NEAR(readFramebuffer(*filter).at(0, 0)[1], 128, 2);
}

TEST(LumioFilter, CapsTheFramebufferKeepingTheAspectRatio)
{
    struct Case {
        Size input;
        Size framebuffer;
    };
    // The framebuffer is capped while outputFrameSize stays the full input size. For example, 3840
    // × 2160 halves to 1920 × 1080, and 6000 × 4000 scales by 0.32 to 1920 × 1280, each keeping
    // its shape. Rows that need no cap come back unchanged.
    for (auto [input, framebuffer] :
         std::initializer_list<Case>{{{4032, 3024}, {1920, 1444}},   // 4:3 gets the cap exactly
                                     {{3024, 4032}, {1444, 1920}},
                                     {{1919, 1000}, {1919, 1000}},   // narrower than the cap: kept
                                     {{1000, 3000}, {1000, 3000}},
                                     {{3840, 2160}, {1920, 1080}},   // 16:9 is not stretched to 4:3
                                     {{2160, 3840}, {1080, 1920}},
                                     {{2000, 2000}, {1444, 1444}},   // a square stays square
                                     {{6000, 4000}, {1920, 1280}}}) {
        auto filter = makeLumio<LumioFilter>();
        Size size;
        // Both calls run on the video processing queue, and the size comes back through the
        // captured reference.
        onQueue([&] {
            filter->setInputSize(input, 0);
            size = filter->sizeOfFBO();
        });
        EXPECT_EQ(size, framebuffer) << input.width << " x " << input.height;
        EXPECT_EQ(filter->outputFrameSize(), input);
    }
}

TEST(LumioFilter, DrawsALargeInputAtTheCapAndTellsTargetsTheInputSize)
{
    // A 4032 × 3024 input draws into a 1920 × 1444 framebuffer, yet the target's last reported
    // size is the input's own.
    auto source = std::make_shared<RawSource>(4032, 3024);
    auto filter = makeLumio<LumioFilter>();
    auto target = std::make_shared<RecordingTarget>();
    source->addTarget(filter);
    filter->addTarget(target);
    source->push();
    Pixels output = readFramebuffer(*filter);
    EXPECT_EQ(output.width, 1920);
    EXPECT_EQ(output.height, 1444);
    ASSERT_EQ(target->m_frames.size(), 1u);
    ASSERT_FALSE(target->m_sizes.empty());
    EXPECT_EQ(target->m_sizes.back(), (Size{4032, 3024}));
}

TEST(LumioFilter, RebuildsTheFramebufferOnlyWhenTheSizeChanges)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {1, 2, 3, 255}));
    auto filter = makeLumio<LumioFilter>();
    auto target = std::make_shared<RecordingTarget>();
    source->addTarget(filter);
    filter->addTarget(target);
    source->push();
    // Texture hand-overs are counted after the first push, and a second push at the same size must
    // not add one.
    const int handOvers = target->m_textureHandOvers;
    source->push();   // same size
    EXPECT_EQ(target->m_textureHandOvers, handOvers);
    // A new size needs a new framebuffer, whose texture is handed to the target once.
    onQueue([&] { filter->setInputSize({640, 480}, 0); });
    EXPECT_EQ(target->m_textureHandOvers, handOvers + 1) << "a new framebuffer hands its new texture over";
    EXPECT_EQ(filter->outputFrameSize(), (Size{640, 480}));
    onQueue([&] {
        // With a quarter turn set first, the same 640 × 480 input gives a 480 × 640 output,
        // because the sides swap.
        filter->setInputRotation(LumioRotateRight, 0);
        filter->setInputSize({640, 480}, 0);
    });
    EXPECT_EQ(filter->outputFrameSize(), (Size{480, 640}));
}

TEST(LumioFilter, AForcedSizeHoldsUntilItIsLifted)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(4, 2, {1, 2, 3, 255}));
    auto filter = makeLumio<LumioFilter>();
    source->addTarget(filter);
    // Forcing 3 × 3 on a 4 × 2 input makes the framebuffer 3 wide, whatever the input's shape.
    filter->forceProcessingAtSize({3, 3});
    source->push();
    EXPECT_EQ(readFramebuffer(*filter).width, 3);
    filter->conserveMemoryForNextFrame();
    EXPECT_FALSE(filter->shouldConserveMemoryForNextFrame()) << "no memory hints while a size is forced";

    // Fitting the 2:1 input inside 10 × 10 gives 10 × 5.
    filter->forceProcessingAtSizeRespectingAspectRatio({10, 10});
    source->push();
    EXPECT_EQ(filter->outputFrameSize(), (Size{10, 5}));

    // Both forced sizes are lifted with an empty size, and the output returns to the input's 4 ×
    // 2.
    filter->forceProcessingAtSize({});
    filter->forceProcessingAtSizeRespectingAspectRatio({});
    source->push();
    EXPECT_EQ(filter->outputFrameSize(), (Size{4, 2}));
}

TEST(LumioFilter, OnlyProgramsThatReadAtTheDrawnPixelCountAsSuch)
{
    // Shared declarations for both varyings and both samplers, put in front of the fragment texts
    // below.
    const std::string reads = "varying highp vec2 textureCoordinate; varying highp vec2 textureCoordinate2; "
                              "uniform sampler2D inputImageTexture; uniform sampler2D inputImageTexture2; ";
    struct Case {
        const char* vertex;
        std::string fragment;
        bool atDrawnPixel;
    };
    // The cases that count read each texture at a standard varying passed on unchanged, and
    // whitespace inside the call does not matter (second case). A computed, offset, projective or
    // shadowed coordinate stops a shader from counting. So does a vertex shader that makes
    // coordinates of its own.
    for (const auto& [vertex, fragment, atDrawnPixel] : std::initializer_list<Case>{
             {kLumioVertexShaderString, kLumioPassthroughFragmentShaderString, true},
             {kLumioTwoInputTextureVertexShaderString,
              reads
                  + "void main() { gl_FragColor = mix(texture2D(inputImageTexture, textureCoordinate), "
                    "texture2D( inputImageTexture2 , textureCoordinate2 ), 0.5); }",
              true},
             // A lookup table read at a computed point, a neighbour, a projective read, a local hiding the varying.
             {kLumioVertexShaderString,
              reads
                  + "void main() { lowp vec4 c = texture2D(inputImageTexture, textureCoordinate); "
                    "gl_FragColor = texture2D(inputImageTexture2, vec2(c.r, 0.5)); }",
              false},
             {kLumioVertexShaderString,
              reads + "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate + vec2(0.01)); }",
              false},
             {kLumioVertexShaderString,
              reads + "void main() { gl_FragColor = texture2DProj(inputImageTexture, vec3(textureCoordinate, 1.0)); }",
              false},
             {kLumioVertexShaderString,
              reads
                  + "void main() { highp vec2 textureCoordinate = vec2(0.5); "
                    "gl_FragColor = texture2D(inputImageTexture, textureCoordinate); }",
              false},
             // The coordinates are the vertex shader's own work.
             {kLumioNearbyTexelSamplingVertexShaderString, kLumioPassthroughFragmentShaderString, false}}) {
        EXPECT_EQ(lumioSamplesAtDrawnPixel(vertex, fragment), atDrawnPixel) << fragment;
    }
}

// A filter that lays its input texel for pixel samples it at its nearest texel for that draw only: a filter
// drawing the same texture at another size still gets it filtered.
TEST(LumioFilter, SamplingTexelForPixelLeavesTheTexturesFilteringToOthers)
{
    // Black at x = 0 and white at x = 1, so any blending between the two texels shows as grey.
    Pixels input = Pixels::filled(2, 1, {0, 0, 0, 255});
    input.set(1, 0, {255, 255, 255, 255});
    auto source = std::make_shared<RawSource>(input);
    auto head = makeLumio<LumioFilter>();   // its output texture is known to be the size it tells
    auto texelForPixel = makeLumio<LumioFilter>();
    // The same texture on both inputs of a blend, handed on by two stages that draw nothing.
    auto blend = makeLumio<LumioDissolveBlendFilter>();
    // Two clear filters set to pass frames hand head's texture on untouched, so the blend reads
    // that same texture on both of its inputs.
    std::vector<std::shared_ptr<LumioClearFilter>> handing{makeLumio<LumioClearFilter>(),
                                                           makeLumio<LumioClearFilter>()};
    auto scaling = makeLumio<LumioFilter>();
    source->addTarget(head);
    head->addTarget(texelForPixel);
    for (const auto& stage : handing) {
        stage->setPassesFrames(true);
        head->addTarget(stage);
        stage->addTarget(blend);
    }
    head->addTarget(scaling);
    // Forced to 4 × 1, this stage stretches the 2-texel texture and so depends on the texture's
    // own filtering.
    scaling->forceProcessingAtSize({4, 1});
    source->push();

    const Pixels same = readFramebuffer(*texelForPixel);
    ASSERT_EQ(same.width, 2);
    // Draws at the same size read exact texel values, with tolerance 0.
    EXPECT_TRUE(near(same.at(0, 0), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(same.at(1, 0), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(near(readFramebuffer(*blend).at(1, 0), {255, 255, 255, 255}, 0));
    const Pixels scaled = readFramebuffer(*scaling);
    ASSERT_EQ(scaled.width, 4);
    // The two middle pixels of the 4-wide output fall between the two texels. Values strictly
    // between 30 and 225 show they were blended, so the nearest sampling used by texelForPixel did
    // not stay on the shared texture.
    for (int x : {1, 2}) {
        EXPECT_GT(scaled.at(x, 0)[0], 30) << x;
        EXPECT_LT(scaled.at(x, 0)[0], 225) << x;
    }
}

}
