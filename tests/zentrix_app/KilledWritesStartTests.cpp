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
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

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
// temporary names. The next start removes both and nothing else: not the file of a write that another process sharing
// the home (the widget extension) has under way, nor a person's files of such names in Files and in the photo library.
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

// The photo library inside the home, named with a trailing slash, through a link or beside a home given as a relative
// path, is the person's folder all the same: a start keeps their files there that are named as temporary files are,
// and clears the home's own leftovers.
TEST_F(KilledWritesStartTest, APersonsFilesInTheLibraryStayHoweverItsPathIsSpelt)
{
    const fs::path library = applicationHome() / "Pictures";
    const fs::path link = home() / "user" / "library-link";
    struct Case {
        const char* what;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"with a trailing slash", {"ZENTRIX_PHOTO_LIBRARY=" + (library / "").string()}},
        {"through a link", {"ZENTRIX_PHOTO_LIBRARY=" + link.string()}},
        // The application starts in `home()`, which holds its home.
        {"beside a relative home", {"ZENTRIX_HOME=home", "ZENTRIX_PHOTO_LIBRARY=" + library.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> personal{".notes.txt.tmp-abc123", ".holiday.jpg.tmp-Zz9Zz9"};
        for (const std::string& name : personal)
            testfiles::write(library / name, "a person's");
        fs::create_directories(link.parent_path());
        fs::remove(link);
        fs::create_directory_symlink(library, link);
        const fs::path leftover = applicationHome() / "Library/.ledger.plist.tmp-Ab12Cd";
        testfiles::write(leftover, "cut short");

        ApplicationProcess application(home(), {}, c.environment);
        ASSERT_TRUE(application.act("waitfor camera\n")) << application.errors();
        EXPECT_FALSE(fs::exists(leftover));
        for (const std::string& name : personal)
            EXPECT_TRUE(fs::exists(library / name)) << name;
    }
}

}
