/*
 * Checks that executeBlockInMainThread runs a block at once when called on the main thread, and
 * only queues it when called from another thread, for the main run loop to run later.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Utils, BlockRunsAtOnceOnTheMainThreadAndLaterFromElsewhere)
{
    dispatch::RunLoop& loop = dispatch::RunLoop::main();
    // Binding the main loop to this thread makes the test thread count as main.
    loop.bindToCurrentThread();

    bool ranInline = false;
    Utils::executeBlockInMainThread([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> returned = false;
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> ranBeforeReturn = false;
    std::thread worker([&] {
        Utils::executeBlockInMainThread([&] {
            ranBeforeReturn = !returned;
            ranOnMain = dispatch::isMainThread();
        });
        returned = true;
    });
    worker.join();
    // After join the worker has returned, but the block has not run, as nothing has run the loop
    // yet.
    EXPECT_FALSE(ranOnMain);
    EXPECT_TRUE(loop.runUntil([&] { return ranOnMain.load(); }));
    EXPECT_FALSE(ranBeforeReturn);
}
