#include "platform/dispatch/Dispatch.h"
#include "tests/support/HangLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// GoogleTest keeps the seed of a shuffled order to itself under --gtest_brief, as CTest runs the binaries: said
// here, a failure that comes of the order can be repeated with --gtest_random_seed=<seed>.
class ShuffleSeed : public testing::EmptyTestEventListener {
    void OnTestIterationStart(const testing::UnitTest& tests, int) override
    {
        if (GTEST_FLAG_GET(shuffle))
            std::printf("Cases shuffled with seed %d (--gtest_random_seed=%d repeats the order)\n", tests.random_seed(),
                        tests.random_seed());
        // Said at once: a crash would otherwise take the line with it, still in the buffer of a piped output.
        std::fflush(stdout);
    }
};

}

int main(int argc, char** argv)
{
    // GPU tests run on Mesa's headless EGL with GLES 2 only, also when a binary is run by hand.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ShuffleSeed);   // the listeners own it
    // Main-queue work and timers run on the thread that runs the tests.
    dispatch::RunLoop::main().bindToCurrentThread();
    const int result = RUN_ALL_TESTS();
    // As the application ends: the work still on the global queues, and on the queues that serve to the end (the GPU
    // pipeline's), ends before the exit destroys what it may use.
    if (!dispatch::shutDownQueues(hangLimit)) {
        std::fprintf(stderr, "work on the queues did not end within %.0f s of the last case\n", hangLimit);
        std::fflush(stderr);
        std::_Exit(1);
    }
    return result;
}
