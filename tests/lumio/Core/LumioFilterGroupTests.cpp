/*
 * Tests for a group of filter stages that acts as one filter: inputs reach the group's initial
 * stages, while output, targets and completion callbacks belong to its terminal stage. Each test
 * wires stages with addFilter, setInitialFilters and setTerminalFilter before it pushes or sends
 * any input. Frame-passing calls that must run on the video processing queue are wrapped in
 * onQueue.
 */
#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiofiltergrouptests {

namespace {

// Counts the texture releases reported to it, so a test can tell when the group gave back its
// input.
class CountingTextureDelegate : public LumioTextureDelegate {
public:
    void textureNoLongerNeededForTarget(LumioInput&) override { ++m_count; }
    int m_count = 0;
};

}

TEST(LumioFilterGroup, InitialStagesTakeTheInputAndTheTerminalStageGivesTheOutput)
{
    // The input is black at x = 0 and {100,150,200} at x = 1. The horizontal flip at the first
    // stage swaps the two pixels, and brightness 0.2 adds about 51 (0.2 × 255) to each channel.
    // That gives {151,201,251} at x = 0 and {51,51,51} at x = 1, as checked below.
    Pixels input = Pixels::filled(2, 1, {0, 0, 0, 255});
    input.set(1, 0, {100, 150, 200, 255});
    auto source = std::make_shared<RawSource>(input);
    auto group = makeLumio<LumioFilterGroup>();
    auto first = makeLumio<LumioClearFilter>();
    auto last = makeLumio<LumioColorAdjustFilter>();
    last->setBrightness(0.2);
    group->addFilter(first);
    group->addFilter(last);
    first->addTarget(last);
    group->setInitialFilters({first});
    group->setTerminalFilter(last);

    auto target = std::make_shared<RecordingTarget>();
    // The target is attached to the terminal stage, so the group's own target list stays empty.
    group->addTarget(target);
    std::vector<LumioOutput*> completed;
    group->setFrameProcessingCompletionBlock(
        [&](LumioOutput& output, const MediaTime&) { completed.push_back(&output); });
    // A fresh group offers texture index 0.
    EXPECT_EQ(group->nextAvailableTextureIndex(), 0);
    source->addTarget(group);
    onQueue([&] { group->setInputRotation(LumioFlipHorizontal, 0); });   // reaches the initial stage
    source->push();

    EXPECT_TRUE(group->targets().empty()) << "the group's targets are its terminal stage's";
    EXPECT_EQ(last->targets().size(), 1u);
    ASSERT_EQ(target->m_frames.size(), 1u);
    EXPECT_EQ(target->m_texture.name(), last->outputTexture());
    EXPECT_EQ(completed, (std::vector<LumioOutput*>{last.get()}));
    Pixels output = readFramebuffer(*last);
    EXPECT_TRUE(near(output.at(0, 0), {151, 201, 251, 255}));
    EXPECT_TRUE(near(output.at(1, 0), {51, 51, 51, 255}));
    EXPECT_EQ(group->maximumOutputSize(), Size{});
}

TEST(LumioFilterGroup, ReleasesItsInputOnceEveryInitialStageHasReleasedIt)
{
    auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {10, 20, 30, 255}));
    auto group = makeLumio<LumioFilterGroup>();
    auto left = makeLumio<LumioFilter>();
    auto right = makeLumio<LumioFilter>();
    group->addFilter(left);
    group->addFilter(right);
    group->setInitialFilters({left, right});
    group->setTerminalFilter(right);
    auto delegate = std::make_shared<CountingTextureDelegate>();
    // Stays -1 unless left's completion block runs, which stores the release count at that moment.
    int reportsAfterLeft = -1;
    left->setFrameProcessingCompletionBlock(
        [&](LumioOutput&, const MediaTime&) { reportsAfterLeft = delegate->m_count; });

    onQueue([&] {
        group->setTextureDelegate(delegate, 0);
        group->setInputTexture(source->outputTexture(), 0);
        group->setInputSize({2, 2}, 0);
        // With memory conservation asked, each stage gives back its input after drawing. The group
        // passes the release on only once the last initial stage (right) has given it back, so
        // left's block sees 0 and the end sees 1.
        group->conserveMemoryForNextFrame();
        group->newFrameReadyAtTime(MediaTime::indefinite(), 0);
    });
    EXPECT_EQ(reportsAfterLeft, 0);
    EXPECT_EQ(delegate->m_count, 1);
}

TEST(LumioFilterGroup, ForcedSizesReachEveryStageInputSizesOnlyTheInitialOnes)
{
    auto group = makeLumio<LumioFilterGroup>();
    auto first = makeLumio<LumioFilter>();
    auto inner = makeLumio<LumioFilter>();
    group->addFilter(first);
    group->addFilter(inner);
    group->setInitialFilters({first});
    group->setTerminalFilter(inner);

    // A forced size goes to every stage, inner included, making inner 5 × 5.
    group->forceProcessingAtSize({5, 5});
    EXPECT_EQ(inner->outputFrameSize(), (Size{5, 5}));
    // The empty size lifts the force. An input size of 7 × 3 then reaches only the initial stage,
    // so inner keeps the 5 × 5 it was last given.
    group->forceProcessingAtSize({});
    onQueue([&] { group->setInputSize({7, 3}, 0); });
    EXPECT_EQ(first->outputFrameSize(), (Size{7, 3}));
    EXPECT_EQ(inner->outputFrameSize(), (Size{5, 5}));
}

TEST(LumioFilterGroup, FollowsItsTerminalStage)
{
    auto group = makeLumio<LumioFilterGroup>();
    EXPECT_FALSE(group->frameProcessingCompletionBlock()) << "no terminal stage: nothing to answer";
    group->addTarget(std::make_shared<RecordingTarget>());   // goes nowhere, harmlessly

    auto old = makeLumio<LumioFilter>();
    auto replacement = makeLumio<LumioFilter>();
    group->setTerminalFilter(old);
    int oldRuns = 0, newRuns = 0;
    // Set through the group while old is terminal, so the block lands on old and stays with it
    // after the replacement.
    group->setFrameProcessingCompletionBlock([&](LumioOutput&, const MediaTime&) { ++oldRuns; });
    group->setTerminalFilter(replacement);
    replacement->setFrameProcessingCompletionBlock([&](LumioOutput&, const MediaTime&) { ++newRuns; });
    // The group's getter now answers the replacement's block, so calling it counts a run for the
    // replacement only.
    group->frameProcessingCompletionBlock()(*replacement, MediaTime::indefinite());
    old->frameProcessingCompletionBlock()(*old, MediaTime::indefinite());
    EXPECT_EQ(newRuns, 1);
    EXPECT_EQ(oldRuns, 1) << "the old stage keeps its block";
    EXPECT_TRUE(group->wantsMonochromeInput()) << "no initial stages";
}

}
