// The processing queue's end, as the application's and every test binary's end comes: its work is done before the
// exit destroys what it uses (Mesa's and LLVM's statics among them), in order with the global queues' work, and the
// queue takes nothing after. The queues end once per process, so each case ends them in a process of its own (a death
// test's child, started afresh) and ends that with its verdict through the ordinary exit.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "tests/lumio/LumioTestSupport.h"
#include "tests/support/HangLimit.h"

namespace lumioprocessingqueueendtests {

// A render through a filter group held on the queue as the end comes (it waits for the main queue, which nothing
// serves before the end, as a loaded machine may leave it unscheduled): the end does it before the exit, and later
// work is refused without a wait, a read answering nothing.
TEST(LumioProcessingQueueEnd, ARenderUnderWayEndsBeforeTheExitAndNothingRunsAfter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto source = std::make_shared<RawSource>(Pixels::filled(2, 2, {100, 150, 200, 255}));
            auto group = makeLumio<LumioFilterGroup>();
            auto adjust = makeLumio<LumioColorAdjustFilter>();
            adjust->setBrightness(0.2);
            group->addFilter(adjust);
            group->setInitialFilters({adjust});
            group->setTerminalFilter(adjust);
            source->addTarget(group);
            Pixels rendered;   // written on the queue, read once it has ended
            runAsynchronouslyOnVideoProcessingQueue([&] {
                dispatch::mainQueue().sync([] {});
                source->push();
                rendered = readFramebuffer(*adjust);
            });

            const bool ended = dispatch::shutDownQueues(hangLimit);
            if (!ended || rendered.width != 2)
                std::_Exit(1);   // the render still held: nothing more is asked of the queue, nor of the exit
            const bool renderedWhole = near(rendered.at(1, 1), {151, 201, 251, 255});
            bool ranAfter = false;
            runAsynchronouslyOnVideoProcessingQueue([&] { ranAfter = true; });
            const bool readNothing = readOnVideoProcessingQueue([&] { return source->targets(); }).empty();
            std::exit(renderedWhole && !ranAfter && readNothing ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A global queue's block whose end comes last (held as a loaded machine may hold it) lets go of a filter there, whose
// teardown removes its targets on the processing queue: that queue still serves while the global queues end.
TEST(LumioProcessingQueueEnd, ItServesTheGlobalQueuesWorkUntilThatHasEnded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto target = std::make_shared<RecordingTarget>();
            int handOversBefore = 0;
            {
                auto filter = makeLumio<LumioColorAdjustFilter>();
                filter->addTarget(target);
                handOversBefore = target->m_textureHandOvers;
                const dispatch::HeldBlockEnds held;
                dispatch::globalQueue().async([filter = std::move(filter)] {});
            }
            const bool ended = dispatch::shutDownQueues(hangLimit);
            const bool targetLetGo = target->m_textureHandOvers == handOversBefore + 1 && target->m_delegate.expired();
            std::exit(ended && targetLetGo ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

// Set in the environment of the binary run by the case below, which then runs the case that leaves a render held.
constexpr char leaveARenderVariable[] = "ZENTRIX_TEST_LEAVE_A_RENDER_HELD";
constexpr char leaveARenderCase[] = "LumioProcessingQueueEnd.LeavesARenderHeldForTheBinarysEnd";

std::atomic<bool> heldRenderDone = false;

}

// The case a test binary ends with, run alone by the case below: it returns with a render held on the queue (it waits
// for the main queue, which only the binary's end serves), and the exit, as it begins, fails the run unless the render
// has been done by then.
TEST(LumioProcessingQueueEnd, LeavesARenderHeldForTheBinarysEnd)
{
    if (!std::getenv(leaveARenderVariable))
        GTEST_SKIP() << "run by LumioProcessingQueueEnd.ATestBinaryEndsTheRenderItsLastCaseLeftBeforeItsExit";
    std::atexit([] {
        if (!heldRenderDone)
            std::_Exit(3);
    });
    std::fprintf(stderr, "a render left held on the queue\n");
    runAsynchronouslyOnVideoProcessingQueue([] {
        dispatch::mainQueue().sync([] {});
        heldRenderDone = bool(makeLumio<LumioColorAdjustFilter>()->imageByFilteringImage(Image(Bitmap(2, 2))));
    });
}

// Every test binary ends the pipeline's work as the application does, after its last case: the case above, run alone
// in the binary afresh, leaves a render held, and the binary ends cleanly with it done.
TEST(LumioProcessingQueueEnd, ATestBinaryEndsTheRenderItsLastCaseLeftBeforeItsExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv(leaveARenderVariable, "1", 1);
            // Run whole, not as the shard CTest runs this case in, which may deal the one case to another.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            std::freopen("/dev/null", "w", stdout);   // its report would read as this binary's
            const std::string filter = std::string("--gtest_filter=") + leaveARenderCase;
            ::execl("/proc/self/exe", "lumio_tests", filter.c_str(), static_cast<char*>(nullptr));
            std::_Exit(2);
        },
        testing::ExitedWithCode(0), "a render left held on the queue");
}

}
