/*
 * Tests for the output side of the graph: objects made only through makeLumio, adding and removing
 * targets, and end-of-processing passed down a graph whose branches meet. They also cover targets
 * that ignore updates, and freeing a filter's framebuffer once every target has released it.
 * RawSource pushes frames, and RecordingTarget records what each target was told.
 */
#include <type_traits>

#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiooutputtests {

// shared_from_this would throw for an object outside a shared pointer, so none can be made that way.
static_assert(!std::is_constructible_v<LumioFilter>);
static_assert(!std::is_constructible_v<LumioPicture, const Image&>);
// makeLumio hands back a shared pointer of exactly the type asked for.
static_assert(std::is_same_v<decltype(makeLumio<LumioFilter>()), std::shared_ptr<LumioFilter>>);

TEST(LumioOutput, AddingTwiceKeepsOneEntryAndHandsTheTextureAgain)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {1, 2, 3, 255}));
    auto target = std::make_shared<RecordingTarget>();
    source->addTarget(target);
    // Adding hands the source's texture to the target at once. It is cleared here so the second
    // add can be seen handing it over again.
    ASSERT_NE(target->m_texture.name(), 0u);
    target->m_texture = {};
    source->addTarget(target);
    // The repeated add leaves a single entry.
    EXPECT_EQ(source->targets().size(), 1u);
    EXPECT_EQ(target->m_texture.name(), source->outputTexture());
}

TEST(LumioOutput, RemovingResetsTheTargetAndOnlyRemoveTargetEndsIt)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {1, 2, 3, 255}));
    auto removed = std::make_shared<RecordingTarget>();
    auto cleared = std::make_shared<RecordingTarget>();
    source->addTarget(removed);
    source->addTarget(cleared);
    // A non-default rotation, so its reset on removal can be seen.
    for (auto& target : {removed, cleared})
        target->m_rotation = LumioRotateLeft;

    // Both ways of removing reset the target to an empty size, no texture, no delegate and no
    // rotation. Only removeTarget also sends the end of processing, so the removed target counts 1
    // and the cleared one 0.
    source->removeTarget(removed);
    source->removeAllTargets();
    for (auto& target : {removed, cleared}) {
        ASSERT_FALSE(target->m_sizes.empty());
        EXPECT_EQ(target->m_sizes.back(), Size{});
        EXPECT_EQ(target->m_texture.name(), 0u);
        EXPECT_TRUE(target->m_delegate.expired());
        EXPECT_EQ(target->m_rotation, LumioNoRotation);
    }
    EXPECT_EQ(removed->m_endProcessingCount, 1);
    EXPECT_EQ(cleared->m_endProcessingCount, 0);
    EXPECT_TRUE(source->targets().empty());
}

// Two branches of one source meet in a two-input filter: the stage after it hears the end once.
TEST(LumioOutput, EndOfProcessingReachesAStageWhereBranchesMeetOnce)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {1, 2, 3, 255}));
    auto left = makeLumio<LumioFilter>();
    auto right = makeLumio<LumioFilter>();
    auto meeting = makeLumio<LumioDissolveBlendFilter>();
    auto after = std::make_shared<RecordingTarget>();
    source->addTarget(left);
    source->addTarget(right);
    left->addTarget(meeting, 0);
    right->addTarget(meeting, 1);
    meeting->addTarget(after);
    // The end reaches meeting through both left and right, yet after hears it once per walk.
    source->sendEndProcessingToTargets();
    EXPECT_EQ(after->m_endProcessingCount, 1);
    source->sendEndProcessingToTargets();
    EXPECT_EQ(after->m_endProcessingCount, 2) << "each end is a walk of its own";
}

TEST(LumioOutput, ATargetThatAsksToBeIgnoredGetsNoFramesNorMemoryHints)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {1, 2, 3, 255}));
    auto filter = makeLumio<LumioFilter>();
    auto ignored = std::make_shared<RecordingTarget>();
    // This target asks to be ignored, so it gets neither frames nor the memory hint, while its
    // plain sibling gets one of each.
    ignored->m_ignoreUpdates = true;
    auto plain = std::make_shared<RecordingTarget>();
    source->addTarget(filter);
    filter->addTarget(ignored);
    filter->addTarget(plain);

    filter->conserveMemoryForNextFrame();
    source->push();
    EXPECT_TRUE(ignored->m_frames.empty());
    EXPECT_EQ(ignored->m_conserveMemoryCount, 0);
    EXPECT_EQ(plain->m_frames.size(), 1u);
    EXPECT_EQ(plain->m_conserveMemoryCount, 1);
}

TEST(LumioOutput, FreesItsImageOnlyOnceEveryTargetHasReleasedIt)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {1, 2, 3, 255}));
    auto first = makeLumio<LumioFilter>();
    auto second = makeLumio<LumioFilter>();
    auto end = makeLumio<LumioFilter>();
    source->addTarget(first);
    first->addTarget(second);
    first->addTarget(end);

    // Asked at the source, the hint spreads to every filter below it, so each gives back its input
    // after drawing.
    source->conserveMemoryForNextFrame();   // down the whole graph
    // The first filter's image is released by its two targets in turn: the framebuffer goes at the second.
    GLuint framebufferAfterFirstRelease = 0;
    // Runs once end has drawn, while a release of first's image is still pending, so the
    // framebuffer is read while it still exists.
    end->setFrameProcessingCompletionBlock(
        [&](LumioOutput&, const MediaTime&) { framebufferAfterFirstRelease = first->filterFramebuffer(); });
    source->push();
    EXPECT_NE(framebufferAfterFirstRelease, 0u) << "one target still holds the image";
    // After the push both targets have released the image, and first has freed its framebuffer.
    EXPECT_EQ(first->filterFramebuffer(), 0u);
    EXPECT_NE(end->filterFramebuffer(), 0u) << "the end of a chain keeps its framebuffer for read-back";
}

}
