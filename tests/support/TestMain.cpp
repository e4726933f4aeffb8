#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Main-queue work and timers run on the thread that runs the tests.
    dispatch::RunLoop::main().bindToCurrentThread();
    return RUN_ALL_TESTS();
}
