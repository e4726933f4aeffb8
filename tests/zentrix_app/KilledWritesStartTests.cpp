// A start of the application, in a process of its own as a person runs it, after a kill cut its writes short: what
// the writes left goes, and nothing else.

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/LockScreen/LockScreenImportLedger.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace killedwritesstarttests {

namespace {

namespace fs = std::filesystem;

class KilledWritesStartTest : public TempHome {
protected:
    fs::path applicationHome() const { return home() / "home"; }

    // Runs `write` in a process of its own over the application's home, killed as its file is about to be put in
    // place: what it leaves is what a kill during that write leaves.
    void killDuring(const std::function<void()>& write)
    {
        EXPECT_EXIT(
            {
                paths::setHome(applicationHome());
                files::setBeforeRenameHookForTesting([](const fs::path&) { ::raise(SIGKILL); });
                write();
            },
            testing::KilledBySignal(SIGKILL), "");
    }
};

}

// A kill during the lock-screen import left the import's records and the settings half written under their writers'
// temporary names. The next start removes both and nothing else: not the file of a write that another copy of the
// application sharing the home has under way, nor a person's files of such names in Files and in the photo library.
TEST_F(KilledWritesStartTest, TheNextStartRemovesWhatTheKilledWritesLeftAndNothingElse)
{
    killDuring([] {
        LockScreenImportLedger ledger(LockScreenImportLedger::defaultPath());
        ledger.session("session").group = 1;
        (void)ledger.save();
    });
    killDuring([] {
        UserDefaults defaults(paths::preferences() / "com.Tessaro.zentrix.plist");
        defaults.setBool(true, "AUTOSAVE");
        (void)defaults.synchronize();
    });
    std::set<fs::path> left;
    for (const fs::path& entry : treePaths(applicationHome()))
        if (files::isTemporaryName(entry.filename().string()))
            left.insert(entry);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.begin()->parent_path(), "Library");
    EXPECT_EQ(left.rbegin()->parent_path(), "Library/Preferences");

    const fs::path underWay = applicationHome() / "Library/SystemServices/AppContexts/.Capture.plist.tmp-Wr1t1n";
    testfiles::write(underWay, "being written");
    const files::FileDescriptor writer(::open(underWay.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX | LOCK_NB), 0);
    testfiles::write(applicationHome() / "Files/.notes.txt.tmp-Ab12Cd", "a person's");
    testfiles::write(home() / "library/.notes.txt.tmp-Ab12Cd", "a person's");
    const std::set<fs::path> before = treePaths(home());

    ApplicationProcess application(home());
    ASSERT_TRUE(application.started());
    ASSERT_TRUE(application.act("waitfor camera\n")) << application.errors();
    const std::set<fs::path> after = treePaths(home());
    for (const fs::path& entry : before) {
        const bool wasLeft = left.count(entry.lexically_relative("home")) > 0;
        EXPECT_EQ(after.count(entry), wasLeft ? 0u : 1u) << entry;
    }
}

}
