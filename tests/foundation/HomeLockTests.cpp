#include "platform/foundation/HomeLock.h"

#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace homelocktests {

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Another process holding the home's lock as another copy of the application does, its number written in the lock
// file, until the test lets it go or kills it.
class OtherHolder {
public:
    explicit OtherHolder(const fs::path& home)
    {
        const std::string file = (home / HomeLock::fileName).string();
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exit: this process has other threads.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                ::_exit(1);
            char text[24];
            int length = 0;
            for (pid_t left = ::getpid(); left > 0; left /= 10)
                text[length++] = char('0' + left % 10);
            for (int i = 0; i < length / 2; ++i)
                std::swap(text[i], text[length - 1 - i]);
            text[length++] = '\n';
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, size_t(length), 0) != length)
                ::_exit(1);
            char held = 1;
            (void)!::write(ready[1], &held, 1);
            (void)!::read(release[0], &held, 1);   // returns once the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char held = 0;
        m_holds = m_pid > 0 && ::read(ready[0], &held, 1) == 1;
        ::close(ready[0]);
        m_release = release[1];
    }
    ~OtherHolder() { end(SIGKILL); }

    bool holds() const { return m_holds; }
    pid_t pid() const { return m_pid; }
    // Lets go as a process ending in order does (0), or is killed by the signal.
    void end(int signal)
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_pid <= 0)
            return;
        if (signal != 0)
            ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

using HomeLockTest = TempHome;

}

// A home another process holds keeps this one out, its message naming that process, the lock file as it was; once the
// other has ended, however it ended (a kill too), the home is this process's, which writes its own number in the file.
TEST_F(HomeLockTest, AHomeAnotherProcessHoldsIsRefusedUntilItHasEndedHoweverItEnded)
{
    const fs::path lockFile = home() / HomeLock::fileName;
    for (const int signal : {0, SIGKILL}) {
        SCOPED_TRACE(signal == 0 ? "let go" : "killed");
        OtherHolder other(home());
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
    EXPECT_FALSE(OtherHolder(home()).holds());

    first.reset();
    EXPECT_EQ(HomeLock::heldOn(home()), nullptr);
    EXPECT_TRUE(OtherHolder(home()).holds());
    fs::remove(link);
}

}
