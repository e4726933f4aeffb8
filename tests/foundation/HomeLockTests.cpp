#include "platform/foundation/HomeLock.h"

#include "tests/support/OtherHomeHolder.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace homelocktests {

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using HomeLockTest = TempHome;

}

// A home another process holds keeps this one out, its message naming that process, the lock file as it was; once the
// other has ended, however it ended (a kill too), the home is this process's, which writes its own number in the file.
TEST_F(HomeLockTest, AHomeAnotherProcessHoldsIsRefusedUntilItHasEndedHoweverItEnded)
{
    const fs::path lockFile = home() / HomeLock::fileName;
    for (const int signal : {0, SIGKILL}) {
        SCOPED_TRACE(signal == 0 ? "let go" : "killed");
        OtherHomeHolder other(home());
        ASSERT_TRUE(other.holds());
        const std::string held = contentsOf(lockFile);

        const Result<std::shared_ptr<HomeLock>> refused = HomeLock::take(home());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, EWOULDBLOCK);
        EXPECT_NE(refused.error().message.find(home().string()), std::string::npos) << refused.error().message;
        EXPECT_NE(refused.error().message.find("process " + std::to_string(other.pid())), std::string::npos)
            << refused.error().message;
        EXPECT_EQ(contentsOf(lockFile), held);
        EXPECT_EQ(HomeLock::heldOn(home()), nullptr);

        other.end(signal);
        const Result<std::shared_ptr<HomeLock>> taken = HomeLock::take(home());
        ASSERT_TRUE(taken) << taken.error().message;
        EXPECT_EQ(contentsOf(lockFile), std::to_string(::getpid()) + "\n");
    }
}

// An application launched again in one process shares the process's hold on its home, however the home is named (a
// trailing slash, a link to it); once every holder has let go, another process takes the home.
TEST_F(HomeLockTest, OneProcessHoldsItsHomeOnceHoweverItIsNamedUntilItsHoldersLetGo)
{
    const fs::path link = home().parent_path() / (home().filename().string() + "-link");
    fs::create_directory_symlink(home(), link);
    Result<std::shared_ptr<HomeLock>> taken = HomeLock::take(home());
    ASSERT_TRUE(taken) << taken.error().message;
    std::shared_ptr<HomeLock> first = std::move(*taken);
    for (const fs::path& named : {home(), home() / "", link}) {
        SCOPED_TRACE(named);
        const Result<std::shared_ptr<HomeLock>> again = HomeLock::take(named);
        ASSERT_TRUE(again) << again.error().message;
        EXPECT_EQ(*again, first);
        EXPECT_EQ(HomeLock::heldOn(named), first);
    }
    EXPECT_FALSE(OtherHomeHolder(home()).holds());

    first.reset();
    EXPECT_EQ(HomeLock::heldOn(home()), nullptr);
    EXPECT_TRUE(OtherHomeHolder(home()).holds());
    fs::remove(link);
}

}
