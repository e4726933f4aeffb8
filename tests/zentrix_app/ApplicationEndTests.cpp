// The end of a case of the whole application, as the end of the application: nothing of it is left running into the
// process's exit, which destroys the shared services, and its screens go on the main thread, whichever thread lets
// go of them last.

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace applicationendtests {

namespace {

class ApplicationEnd : public WholeApplicationTest {};

}

// A trip away and back sends blocks to the background queue that may end after everything else on a loaded machine,
// which the case holds them to do: the capture screen goes with the application all the same, and the exit that
// follows the case (in a process of its own, a death test's child started afresh) ends cleanly with its verdict.
TEST_F(ApplicationEnd, BlocksThatEndLastLeaveNothingRunningIntoTheExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ended = launchFor(screenroutes::route("Capture"));
            std::weak_ptr<CaptureScreen> screen;
            if (ended) {
                screen = ZentrixAppDelegate::current()->viewController();
                ended = act({"background", ""});
            }
            if (ended) {
                const dispatch::HeldBlockEnds held;
                ended = perform("foreground").ok();
            }
            ended = ended && waitFor("camera");
            endApplication();
            const bool screenWent = screen.expired();   // with the application, though the blocks still hold their ends
            TearDown();
            std::exit(ended && screenWent && !HasFailure() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}
