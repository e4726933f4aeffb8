#include "platform/foundation/Beneath.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>

namespace beneathtests {

namespace fs = std::filesystem;
using testfiles::bytesOf;
using testfiles::write;

// A person's folder beside the home, holding a file of theirs, and the home with a link to it in the place of the
// folder "Library/store" (or of its file "Library/store/file").
class Beneath : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        outside = home().parent_path() / (home().filename().string() + "-person");
        write(outside / "notes.txt", "a person's notes");
        write(outside / "0001/0001/notes.txt", "more notes");
        fs::create_directories(home() / "Library");
    }
    void TearDown() override
    {
        fs::remove_all(outside);
        TempHome::TearDown();
    }
    fs::path outside;
};

TEST_F(Beneath, NoOperationReachesThroughALinkBeneathTheHome)
{
    struct Case {
        const char* name;
        const char* link;   // below the home, to `outside` (or to its notes.txt when it names a file)
        std::function<Result<void>(const fs::path& home)> operation;
    };
    auto asVoid = [](auto result) { return result ? Result<void>() : Result<void>(result.error()); };
    const std::vector<Case> cases = {
        {"read a file", "Library/store",
         [&](const fs::path& h) { return asVoid(files::readFile(h / "Library/store/notes.txt", 100)); }},
        {"read a linked file", "Library/notes.txt",
         [&](const fs::path& h) { return asVoid(files::readFile(h / "Library/notes.txt", 100)); }},
        {"replace a file", "Library/store",
         [&](const fs::path& h) { return files::writeAtomically(h / "Library/store/notes.txt", bytesOf("x")); }},
        {"create a file", "Library/store",
         [&](const fs::path& h) { return files::writeNewFile(h / "Library/store/new.txt", bytesOf("x")); }},
        {"append", "Library/store",
         [&](const fs::path& h) { return asVoid(files::openForAppendingWithin(h / "Library", "store/notes.txt")); }},
        {"open to write", "Library/notes.txt",
         [&](const fs::path& h) { return asVoid(beneath::open(h / "Library/notes.txt", O_WRONLY | O_TRUNC)); }},
        {"move out of it", "Library/store",
         [&](const fs::path& h) {
             return beneath::rename(h / "Library/store/notes.txt", h / "Library/taken.txt", beneath::Replace::No);
         }},
        {"move into it", "Library/store",
         [&](const fs::path& h) {
             write(h / "Library/mine.txt", "mine");
             return files::renameWithoutReplacing(h / "Library/mine.txt", h / "Library/store/mine.txt");
         }},
        {"link to its file", "Library/store",
         [&](const fs::path& h) { return beneath::link(h / "Library/store/notes.txt", h / "Library/second.txt"); }},
        {"remove a file in it", "Library/store",
         [&](const fs::path& h) { return beneath::remove(h / "Library/store/notes.txt"); }},
        {"remove a tree in it", "Library/store",
         [&](const fs::path& h) { return beneath::removeTree(h / "Library/store/0001"); }},
        {"erase a tree in it", "Library/store",
         [&](const fs::path& h) { return beneath::erase(h / "Library/store/0001"); }},
        {"finish erasing in it", "Library/store",
         [&](const fs::path& h) { return asVoid(beneath::finishErasing(h / "Library/store/0001")); }},
        {"remove a tree within", "Library/store",
         [&](const fs::path& h) { return files::removeTreeWithin(h / "Library/store/0001/0001", h / "Library"); }},
        {"chmod a folder", "Library/store",
         [&](const fs::path& h) { return beneath::chmod(h / "Library/store", 0700); }},
        {"chmod a file", "Library/notes.txt",
         [&](const fs::path& h) { return beneath::chmod(h / "Library/notes.txt", 0600); }},
        {"list", "Library/store", [&](const fs::path& h) { return asVoid(beneath::list(h / "Library/store/0001")); }},
        {"make folders in it", "Library/store",
         [&](const fs::path& h) { return beneath::makeFolders(h / "Library/store/0002/0001"); }},
        {"make a folder in it", "Library/store",
         [&](const fs::path& h) { return beneath::makeFolder(h / "Library/store/0002"); }},
        {"size of its files", "Library/store",
         [&](const fs::path& h) { return asVoid(files::fileSize(h / "Library/store/notes.txt")); }},
    };
    // The folder a link points to: a person's outside the home, or one of the home's own that the link leads to
    // without leaving it (a relative link, which a resolution kept beneath the home alone would follow).
    struct Target {
        const char* name;
        fs::path folder;     // what is compared before and after
        fs::path linkedAs;   // what the link holds
    };
    const fs::path inside = home() / "Documents/kept";
    write(inside / "notes.txt", "the application's notes");
    write(inside / "0001/0001/notes.txt", "more of them");
    for (const Target& target :
         {Target{"outside", outside, outside}, Target{"inside the home", inside, "../Documents/kept"}})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", to a folder " << target.name);
            const fs::path link = home() / c.link;
            fs::remove_all(home() / "Library");
            fs::create_directories(home() / "Library");
            fs::create_symlink(
                fs::path(c.link).filename() == "notes.txt" ? target.linkedAs / "notes.txt" : target.linkedAs, link);
            const auto before = treeSnapshot(target.folder);
            LogCapture log;
            Result<void> done = c.operation(home());
            Result<void> again = c.operation(home());
            EXPECT_EQ(treeSnapshot(target.folder), before);
            ASSERT_FALSE(done);
            EXPECT_FALSE(again);
            EXPECT_EQ(done.error().code, ELOOP) << done.error().message;
            EXPECT_NE(done.error().message.find(link.string() + " is a symbolic link"), std::string::npos)
                << done.error().message;
            EXPECT_EQ(log.linesHolding(link.string() + beneath::kLinkLeftAlone), 1u);
            EXPECT_TRUE(fs::is_symlink(link));
        }
}

TEST_F(Beneath, TheApplicationsOwnFolderSetsALinkOrAFileInItsPlaceAside)
{
    fs::create_symlink(outside, home() / "Library/store");
    write(home() / "Library/Caches", "a file where a folder belongs");
    const auto before = treeSnapshot(outside);
    LogCapture log;

    ASSERT_TRUE(beneath::makeOwnFolder(home() / "Library/store/0001"));
    ASSERT_TRUE(beneath::makeOwnFolder(home() / "Library/Caches"));
    ASSERT_TRUE(beneath::makeOwnFolder(home() / "Library/store/0001"));

    EXPECT_EQ(treeSnapshot(outside), before);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(home() / "Library/store/0001")));
    EXPECT_EQ(fs::read_symlink(home() / "Library/store.set-aside"), outside);
    std::ifstream aside(home() / "Library/Caches.set-aside");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "a file where a folder belongs");
    EXPECT_EQ(log.linesHolding((home() / "Library/store").string() + " was a symbolic link"), 1u);
    EXPECT_EQ(log.linesHolding((home() / "Library/Caches").string() + " was a file"), 1u);

    // A second link in the same place takes the next name, and the first stays.
    fs::remove_all(home() / "Library/store");
    fs::create_symlink(outside, home() / "Library/store");
    ASSERT_TRUE(beneath::makeOwnFolder(home() / "Library/store"));
    EXPECT_TRUE(fs::is_symlink(home() / "Library/store.set-aside-2"));
    EXPECT_TRUE(fs::is_symlink(home() / "Library/store.set-aside"));
}

TEST_F(Beneath, AFileReplacedOrRemovedWhereALinkIsSetsTheLinkAsideAndNeverWritesThroughIt)
{
    const fs::path file = home() / "Library/settings.plist";
    fs::create_symlink(outside / "notes.txt", file);
    const auto before = treeSnapshot(outside);
    LogCapture log;

    ASSERT_TRUE(files::writeAtomically(file, bytesOf("the application's own")));
    ASSERT_TRUE(files::writeAtomically(file, bytesOf("written again")));

    EXPECT_EQ(treeSnapshot(outside), before);
    const std::vector<uint8_t> written = files::readFile(file, 100).value();
    EXPECT_EQ(std::string(written.begin(), written.end()), "written again");
    EXPECT_EQ(fs::read_symlink(home() / "Library/settings.plist.set-aside"), outside / "notes.txt");
    EXPECT_EQ(log.linesHolding(file.string() + " was a symbolic link"), 1u);
    // A name taken by a link is taken for a write that never replaces.
    fs::create_symlink(outside / "notes.txt", home() / "Library/IMG_0001.JPG");
    EXPECT_EQ(files::writeAtomicallyWithoutReplacing(home() / "Library/IMG_0001.JPG", bytesOf("x")).error().code,
              EEXIST);
    // Removing or erasing the file whose place a link took sets the link aside: it is not the application's to
    // remove.
    ASSERT_TRUE(beneath::remove(home() / "Library/IMG_0001.JPG"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(home() / "Library/IMG_0001.JPG")));
    EXPECT_TRUE(fs::is_symlink(home() / "Library/IMG_0001.JPG.set-aside"));
    fs::create_symlink(outside, home() / "Library/0001");
    ASSERT_TRUE(beneath::erase(home() / "Library/0001"));
    EXPECT_TRUE(fs::is_symlink(home() / "Library/0001.set-aside"));
    EXPECT_EQ(treeSnapshot(outside), before);
}

// What an erase cut short left under the erased names of a folder does not stand in the way of erasing the folder
// again (a run's number given anew, then erased before any start cleared the leftovers): the next numbered name
// serves, and the leftovers are the next start's to remove.
TEST_F(Beneath, AnEraseTakesTheNextErasedNameWhenLeftoversHoldTheFirst)
{
    const fs::path store = home() / "Library/store";
    write(store / "0001/0001/p.im", "a photo");
    write(store / ".0001.erased/0001/p.im", "left by an erase cut short");
    write(store / ".0001.erased-2/0001/p.im", "left by another");
    auto leftovers = [&] {
        auto tree = treeSnapshot(store);
        std::erase_if(tree, [](const auto& entry) { return !entry.first.starts_with("store/.0001.erased"); });
        return tree;
    };
    const auto before = leftovers();

    ASSERT_TRUE(beneath::erase(store / "0001"));
    EXPECT_EQ(leftovers(), before);
    EXPECT_EQ(treeSnapshot(store).size(), before.size() + 1);   // the store's folder, nothing else
}

TEST_F(Beneath, ARootGivenAsALinkIsTheUsersChoiceAndIsFollowed)
{
    // The home and the library named through links: their folders are used; a link inside either is still not.
    const fs::path realHome = outside / "real-home";
    fs::create_directories(realHome);
    fs::create_symlink(realHome, home() / "home-link");
    fs::create_symlink(outside, home() / "library-link");
    paths::setHome(home() / "home-link");
    paths::setPhotoLibrary(home() / "library-link");

    ASSERT_TRUE(files::writeAtomically(paths::library() / "file", bytesOf("mine")));
    EXPECT_TRUE(fs::exists(realHome / "Library/file"));
    ASSERT_TRUE(beneath::makeFolders(paths::photoLibrary() / "made"));
    EXPECT_TRUE(fs::is_directory(outside / "made"));
    Result<std::vector<uint8_t>> read = files::readFile(paths::photoLibrary() / "notes.txt", 100);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(std::string(read->begin(), read->end()), "a person's notes");
    Result<struct stat> root = beneath::status(paths::photoLibrary());
    ASSERT_TRUE(root);
    EXPECT_TRUE(S_ISDIR(root->st_mode));

    // A link inside the library to another of its folders, which never leaves it, is not followed either.
    fs::create_symlink("0001", outside / "linked");
    for (const char* linked : {"linked", "linked/0001"}) {
        Result<std::vector<beneath::Entry>> listed = beneath::list(paths::photoLibrary() / linked);
        ASSERT_FALSE(listed) << linked;
        EXPECT_EQ(listed.error().code, ELOOP) << linked;
    }
}

TEST_F(Beneath, APathOutsideTheRootsIsTakenAsAnyProgramWould)
{
    // A user's file handed over through a link (a script, a certificate) reads as it always did.
    const fs::path elsewhere = outside / "elsewhere-link";
    fs::create_symlink(outside / "0001", elsewhere);
    Result<std::vector<uint8_t>> read = files::readFile(elsewhere / "0001/notes.txt", 100);
    ASSERT_TRUE(read) << read.error().message;
}

TEST_F(Beneath, APathThatClimbsOutOfItsRootIsJudgedWhereItLeads)
{
    // ".." is taken as written, before anything is opened: a path leading out of the home is outside it, and one
    // climbing back in is beneath it again, links refused.
    fs::create_symlink(outside, home() / "Library/store");
    EXPECT_EQ(beneath::list(home() / "Library/x/../store").error().code, ELOOP);
    // One leading out of the home is the user's or the system's, followed as any program would.
    fs::create_symlink(outside / "0001", home().parent_path() / (home().filename().string() + "-elsewhere"));
    EXPECT_TRUE(beneath::list(home() / "Library/../.." / (home().filename().string() + "-elsewhere")));
    fs::remove(home().parent_path() / (home().filename().string() + "-elsewhere"));
}

}
