#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace launchesinoneprocesstests {

namespace {

// Applications launched one after another in one process, each in a home of its own, as the tests of a whole
// binary launch them: nothing of one application may outlive it into the next.
using LaunchesInOneProcess = WholeApplicationTest;

}

// Each application records Turbo into its own home, from its own first frame: a recorder kept for the process
// wrote into the first home, gone with its test, and the next application's recording never started.
TEST_F(LaunchesInOneProcess, EachApplicationRecordsTurboIntoItsOwnHome)
{
    const screenroutes::ScreenRoute& turbo = screenroutes::route("TurboPreview");
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_TRUE(launchFor(turbo));
        EXPECT_TRUE(std::filesystem::exists(home() / "Documents" / "HighResRecordedFile.mov"));
        if (launch == 1) {
            // The first application ends with its home, and the next one starts in a new home.
            TearDown();
            SetUp();
        }
    }
}

}
