#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiotwoinputfiltertests {

namespace {

// Red from the first input, green from the second.
const char* const s_redGreenShader =
    "varying highp vec2 textureCoordinate; varying highp vec2 textureCoordinate2; "
    "uniform sampler2D inputImageTexture; uniform sampler2D inputImageTexture2; "
    "void main() { gl_FragColor = vec4(texture2D(inputImageTexture, textureCoordinate).r, "
    "texture2D(inputImageTexture2, textureCoordinate2).g, 0.0, 1.0); }";

MediaTime at(int frame) { return MediaTime::make(frame, 30); }

struct TwoSources {
    std::shared_ptr<RawSource> base = std::make_shared<RawSource>(Pixels::filled(2, 2, {200, 0, 0, 255}));
    std::shared_ptr<RawSource> overlay = std::make_shared<RawSource>(Pixels::filled(4, 4, {0, 100, 0, 255}));
    std::shared_ptr<LumioTwoInputFilter> blend = makeLumio<LumioTwoInputFilter>(s_redGreenShader);
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();

    TwoSources()
    {
        base->addTarget(blend);
        overlay->addTarget(blend);
        blend->addTarget(target);
    }
};

}

TEST(LumioTwoInputFilter, DrawsOnceBothInputsHaveArrived)
{
    TwoSources graph;
    graph.base->push(at(1));
    graph.base->push(at(2));   // replaces the waiting frame, draws nothing
    EXPECT_TRUE(graph.target->m_frames.empty());
    graph.overlay->push(at(3));
    ASSERT_EQ(graph.target->m_frames.size(), 1u);
    EXPECT_EQ(graph.target->m_frames[0].time, at(3));
    ASSERT_FALSE(graph.target->m_sizes.empty());
    EXPECT_EQ(graph.target->m_sizes.back(), (Size{2, 2})) << "the first input's size";
    EXPECT_TRUE(near(readFramebuffer(*graph.blend).at(1, 1), {200, 100, 0, 255}));

    graph.overlay->push(at(4));
    EXPECT_EQ(graph.target->m_frames.size(), 1u);
    graph.base->push(at(5));
    EXPECT_EQ(graph.target->m_frames.size(), 2u);
}

TEST(LumioTwoInputFilter, DrawsEachTimedFrameAtOnceOppositeAStill)
{
    TwoSources graph;
    graph.overlay->push(MediaTime::indefinite());
    EXPECT_TRUE(graph.target->m_frames.empty());
    graph.base->push(at(1));
    graph.base->push(at(2));
    ASSERT_EQ(graph.target->m_frames.size(), 2u);
    EXPECT_EQ(graph.target->m_frames[1].time, at(2));
}

TEST(LumioTwoInputFilter, TakesIndexesInTurnAndFreesTheFirstWhenItsSourceLeaves)
{
    TwoSources graph;
    EXPECT_EQ(graph.blend->nextAvailableTextureIndex(), 1);
    graph.base->removeTarget(graph.blend);
    EXPECT_EQ(graph.blend->nextAvailableTextureIndex(), 0);
}

TEST(LumioTwoInputFilter, WithTheSecondCheckDisabledDrawsEveryFirstInputFrame)
{
    TwoSources graph;
    graph.blend->disableSecondFrameCheck();
    graph.base->push(at(1));
    graph.base->push(at(2));
    EXPECT_EQ(graph.target->m_frames.size(), 2u);
}

TEST(Lumio3x3TextureSamplingFilter, KeepsItsOwnTexelStepAlongTheRotatedAxes)
{
    // Red: the step to the left neighbour.
    const char* shader = "varying highp vec2 textureCoordinate; varying highp vec2 leftTextureCoordinate; "
                         "void main() { gl_FragColor = vec4(textureCoordinate.x - leftTextureCoordinate.x, "
                         "0.0, 0.0, 1.0); }";
    auto wide = std::make_shared<RawSource>(Pixels::filled(8, 2, {0, 0, 0, 255}));
    auto tall = std::make_shared<RawSource>(Pixels::filled(2, 4, {0, 0, 0, 255}));
    auto eighth = makeLumio<Lumio3x3TextureSamplingFilter>(shader);
    auto rotated = makeLumio<Lumio3x3TextureSamplingFilter>(shader);
    rotated->setInputRotation(LumioRotateLeft, 0);   // 2 x 4 in, 4 x 2 out: width steps along the input's height
    wide->addTarget(eighth);
    tall->addTarget(rotated);

    for (int round = 0; round < 2; ++round) {   // drawn in turn with their one program
        wide->push();
        tall->push();
        EXPECT_TRUE(near(readFramebuffer(*eighth).at(0, 0), {32, 0, 0, 255})) << "1/8";
        EXPECT_TRUE(near(readFramebuffer(*rotated).at(0, 0), {128, 0, 0, 255})) << "1/2, the framebuffer's height";
    }
    EXPECT_DOUBLE_EQ(rotated->texelWidth(), 0.25);

    eighth->setTexelWidth(1.0 / 16);
    onQueue([&] { eighth->setInputSize({4, 2}, 0); });   // a new framebuffer keeps the caller's step
    wide->push();
    EXPECT_DOUBLE_EQ(eighth->texelWidth(), 1.0 / 16);
    EXPECT_TRUE(near(readFramebuffer(*eighth).at(0, 0), {16, 0, 0, 255}));
}

}

namespace lumiotwoinputfiltertests {

// With memory conservation on, a filter whose targets have all drawn gives its texture to the pool for the next
// chain. A still behind a filter into a two-input filter is drawn again with every frame of the other input, so its
// filter must keep the texture: here a second chain processed in between takes a pooled texture of that size and
// draws blue into it, and the blend must still show the still's colour, on whichever input the still arrives.
TEST(LumioTwoInputFilter, KeepsAStillBehindAFilterWhileAnotherChainTakesPooledTextures)
{
    for (int stillIndex : {1, 0}) {
        SCOPED_TRACE("the still on input " + std::to_string(stillIndex));
        const int framesIndex = 1 - stillIndex;
        // Input 0 gives the red, input 1 the green.
        auto colourOf = [](int index) { return index == 0 ? Rgba{200, 0, 0, 255} : Rgba{0, 100, 0, 255}; };
        auto frames = std::make_shared<RawSource>(Pixels::filled(4, 4, colourOf(framesIndex)));
        auto still = std::make_shared<RawSource>(Pixels::filled(4, 4, colourOf(stillIndex)));
        auto behind = makeLumio<LumioFilter>();
        auto blend = makeLumio<LumioTwoInputFilter>(s_redGreenShader);
        // Each input's index is given when the source is added, so the order of adding does not decide it.
        frames->addTarget(blend, framesIndex);
        still->addTarget(behind);
        behind->addTarget(blend, stillIndex);
        still->push(MediaTime::indefinite());
        onQueue([&] { frames->conserveMemoryForNextFrame(); });
        frames->push(at(1));
        EXPECT_TRUE(near(readFramebuffer(*blend).at(1, 1), {200, 100, 0, 255}));

        auto other = std::make_shared<RawSource>(Pixels::filled(4, 4, {0, 0, 255, 255}));
        auto otherFilter = makeLumio<LumioFilter>();
        other->addTarget(otherFilter);
        other->push(at(1));

        frames->push(at(2));
        EXPECT_TRUE(near(readFramebuffer(*blend).at(1, 1), {200, 100, 0, 255}))
            << "the still's colour, not the other chain's blue";
    }
}

}
