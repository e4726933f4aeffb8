#include "platform/foundation/InterruptedWrites.h"

#include "platform/foundation/FileUtil.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace interruptedwritestests {

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class InterruptedWritesTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        std::string pattern = (fs::temp_directory_path() / "zentrix-outside-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        outside = pattern;
    }
    void TearDown() override
    {
        files::setBeforeRenameHookForTesting({});
        fs::remove_all(outside);
        TempHome::TearDown();
    }

    fs::path outside;   // a person's folder, which links of the home lead to
};

}

// A start after writers were killed mid-write, one with a write under way meanwhile: each killed writer's temporary
// file goes, in whichever folder of the home; the write under way keeps its own and ends whole; nothing else goes:
// names that are not a writer's temporary ones, such a name on a folder, a link or a named pipe, what the folders
// left alone hold, and what a link leads to.
TEST_F(InterruptedWritesTest, AStartRemovesWhatKilledWritersLeftAndNothingElse)
{
    for (const fs::path& file : {home() / "Library/ledger.plist", home() / "Library/Preferences/settings.plist"}) {
        testfiles::write(file, "old");
        EXPECT_EXIT(
            {
                files::setBeforeRenameHookForTesting([](const fs::path&) { ::raise(SIGKILL); });
                (void)files::writeAtomically(file, bytes("new"));
            },
            testing::KilledBySignal(SIGKILL), "");
    }
    std::set<fs::path> left;
    for (const fs::path& folder : {fs::path("Library"), fs::path("Library/Preferences")})
        for (const fs::directory_entry& entry : fs::directory_iterator(home() / folder))
            if (files::isTemporaryName(entry.path().filename().string()))
                left.insert(folder / entry.path().filename());
    ASSERT_EQ(left.size(), 2u);

    for (const char* kept : {"Library/.notes.tmp-Ab12C", "Library/notes.tmp-Ab12Cd", "Library/.notes.tmp-Ab12C!",
                             "Library/.notes.tmp-Ab12Cde", "Library/.tmp-Ab12Cd", "Files/.Photo 1.jpeg.tmp-Ab12Cd",
                             "Library/photos/0001/0001/.p.im.tmp-Ab12Cd"})
        testfiles::write(home() / kept, "kept");
    fs::create_directories(home() / "Library/.cache.tmp-Ab12Cd");
    testfiles::write(outside / ".notes.tmp-Ab12Cd", "a person's");
    fs::create_symlink(outside / ".notes.tmp-Ab12Cd", home() / "Library/.link.tmp-Ab12Cd");
    fs::create_symlink(outside, home() / "Library/elsewhere");
    ASSERT_EQ(::mkfifo((home() / "Library/.pipe.tmp-Ab12Cd").c_str(), 0644), 0);
    std::set<fs::path> expected = treePaths(home());
    for (const fs::path& gone : left)
        expected.erase(gone);
    expected.insert("Library/Caches");
    expected.insert("Library/Caches/list.plist");

    // The start comes while a write is under way, between its temporary file's writing and its rename.
    bool keptUnderWay = false;
    files::setBeforeRenameHookForTesting([&](const fs::path& temporary) {
        interruptedwrites::clearBeneath(home(), {home() / "Files", home() / "Library/photos"});
        keptUnderWay = fs::exists(temporary);
    });
    fs::create_directories(home() / "Library/Caches");
    ASSERT_TRUE(files::writeAtomically(home() / "Library/Caches/list.plist", bytes("list")));
    files::setBeforeRenameHookForTesting({});

    EXPECT_TRUE(keptUnderWay);
    EXPECT_EQ(files::readFile(home() / "Library/Caches/list.plist", 16).valueOr({}), bytes("list"));
    EXPECT_EQ(treePaths(home()), expected);
    EXPECT_EQ(treePaths(outside), std::set<fs::path>{".notes.tmp-Ab12Cd"});
}

// The folders left alone are known by what they are, however their paths are spelt: the photo library inside the home,
// named with a trailing slash, through a link, or beside a home given as a relative path, keeps a person's files that
// are named as temporary files are, while the home's own leftovers go.
TEST_F(InterruptedWritesTest, AFolderLeftAloneIsKnownHoweverItsPathIsSpelt)
{
    const fs::path library = home() / "Pictures";
    const fs::path link = outside / "library-link";
    struct Case {
        const char* what;
        fs::path root;
        fs::path library;
    };
    const fs::path relativeHome = home().filename();
    for (const Case& c : {Case{"with a trailing slash", home(), library / ""}, Case{"through a link", home(), link},
                          Case{"beside a relative home", relativeHome, library}}) {
        SCOPED_TRACE(c.what);
        fs::remove(link);
        fs::create_directory_symlink(library, link);
        const std::set<std::string> personal{".notes.txt.tmp-abc123", ".holiday.jpg.tmp-Zz9Zz9"};
        for (const std::string& name : personal)
            testfiles::write(library / name, "a person's");
        const fs::path leftover = home() / "Library/.ledger.plist.tmp-Ab12Cd";
        testfiles::write(leftover, "cut short");

        const fs::path workingFolder = fs::current_path();
        fs::current_path(home().parent_path());
        interruptedwrites::clearBeneath(c.root, {c.library, home() / "Files"});
        fs::current_path(workingFolder);

        EXPECT_FALSE(fs::exists(leftover));
        std::set<std::string> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(library))
            kept.insert(entry.path().filename().string());
        EXPECT_EQ(kept, personal);
    }
}

}
