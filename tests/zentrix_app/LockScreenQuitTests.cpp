// The application ended while a lock-screen run goes on, as a person's phone ends it: the script's end and a
// SIGTERM. Each quit ends within the 30 s the README promises, and every shot written reaches the photo store at
// the next start.

#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/HangLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// These time the real program against the quit's 30 s, which a sanitizer's many-fold slower program does not
// keep by its own means (the watchdog ends it instead): they run in the optimised build only.
#ifndef __SANITIZE_ADDRESS__

namespace lockscreenquittests {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the README promises of a quit in any state.
constexpr std::chrono::seconds quitLimit{30};

// How long a wait for the application lasts: only a hang ends it, and never before the application's own waits do.
std::chrono::duration<double> applicationLimit() { return std::chrono::duration<double>(applicationWaitLimitHere()); }

class LockScreenQuitTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zentrix-lockscreen-quit-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directories(folder / "user");
    }
    void TearDown() override
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The application beside this test binary (build/<preset>/tools/zentrix/zentrix), on the phone whose lock
    // screen has the capture, acting out `script` in the test's own home and photo library.
    void launch(const std::string& script)
    {
        const fs::path application = fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path()
            / "tools" / "zentrix" / "zentrix";
        ASSERT_TRUE(fs::exists(application)) << application;
        const fs::path scriptFile = folder / ("script-" + std::to_string(++launches) + ".zts");
        std::ofstream(scriptFile) << script;
        const std::string home = (folder / "home").string();
        const std::string log = (folder / "log").string();
        const std::string library = (folder / "library").string();
        const std::string user = (folder / "user").string();
        const std::string waitLimit = std::to_string(int64_t(std::ceil(applicationWaitLimitHere())));
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::setenv("ZENTRIX_PHOTO_LIBRARY", library.c_str(), 1);
            ::setenv("HOME", user.c_str(), 1);
            ::setenv("ZENTRIX_WAIT_LIMIT", waitLimit.c_str(), 1);
            const std::string path = application.string();
            const std::string scriptPath = scriptFile.string();
            ::execl(path.c_str(), path.c_str(), "--device", "iPhone16,1", "--home", home.c_str(), "--script",
                    scriptPath.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // The exit status once the application has ended, waiting at most `limit`; none while it still runs.
    std::optional<int> exitWithin(std::chrono::duration<double> limit)
    {
        const auto giveUp = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit);
        for (;;) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= giveUp)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The lock screen's shots written so far: shot folders holding their photo, in every session.
    size_t shotsWritten() const
    {
        size_t shots = 0;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder / "home" / "Library" / "SystemServices", error), end;
             !error && it != end; it.increment(error))
            shots += it->path().filename() == "p.im";
        return shots;
    }

    // Waits for the application to have written `wanted` shots (or to have ended); only a hang ends the wait.
    bool waitForShots(size_t wanted)
    {
        const auto giveUp = Clock::now() + std::chrono::duration_cast<Clock::duration>(applicationLimit());
        while (shotsWritten() < wanted && Clock::now() < giveUp) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return shotsWritten() >= wanted;
    }

    // The shots written reach the store at the next start, each once.
    void expectTheNextStartStores(size_t shots)
    {
        launch("waitfor camera\nwaitfor photos " + std::to_string(shots) + " 600\n");
        ASSERT_EQ(exitWithin(applicationLimit() * 2), 0) << logText();   // its two waits
        PhotoManager store(folder / "home" / "Library" / "photos");
        store.reloadData();
        EXPECT_EQ(store.allPhotos().size(), shots) << logText();
        EXPECT_EQ(shotsWritten(), 0u) << "the sessions are handed back once imported";
    }

    std::string logText() const
    {
        std::ifstream log(folder / "log");
        std::stringstream text;
        text << log.rdbuf();
        const std::string all = text.str();
        return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
    }

    fs::path folder;
    pid_t child = -1;
    int launches = 0;
};

// Opened as from the widget's control, the lock screen starts a continuous run by itself; the script ends while it
// goes on.
TEST_F(LockScreenQuitTest, AScriptEndingDuringARunTheLockScreenStartedByItselfEndsAndKeepsEveryShot)
{
    launch("waitfor camera\nlockscreen open\nlockscreen waitfor shots 3 600\n");
    ASSERT_TRUE(waitForShots(3)) << logText();
    ASSERT_EQ(exitWithin(quitLimit), 0) << "the quit did not end within 30 s\n" << logText();
    const size_t shots = shotsWritten();
    EXPECT_GE(shots, 3u);
    expectTheNextStartStores(shots);
}

TEST_F(LockScreenQuitTest, ASigtermDuringALockScreenRunEndsAndKeepsEveryShot)
{
    launch("waitfor camera\nlockscreen open\nlockscreen waitfor shots 3 600\nwait 3600\n");
    ASSERT_TRUE(waitForShots(3)) << logText();
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    ASSERT_EQ(exitWithin(quitLimit), 128 + SIGTERM) << "the quit did not end within 30 s\n" << logText();
    const size_t shots = shotsWritten();
    EXPECT_GE(shots, 3u);
    expectTheNextStartStores(shots);
}

}

#endif
