#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // GPU tests run on Mesa's headless EGL with GLES 2 only, also when a binary is run by hand.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    testing::InitGoogleTest(&argc, argv);
    // Main-queue work and timers run on the thread that runs the tests.
    dispatch::RunLoop::main().bindToCurrentThread();
    return RUN_ALL_TESTS();
}
