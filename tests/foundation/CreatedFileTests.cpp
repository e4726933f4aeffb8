#include "platform/foundation/CreatedFile.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace createdfiletests {

namespace fs = std::filesystem;
using testfiles::write;

namespace {

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A person's folder beside the home, and the home's folder "tmp/movies" where the application makes its files.
class CreatedFileTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        person = home().parent_path() / (home().filename().string() + "-person");
        write(person / "notes.txt", "a person's notes");
        fs::create_directories(folder());
    }
    void TearDown() override
    {
        fs::remove_all(person);
        TempHome::TearDown();
    }
    fs::path folder() const { return home() / "tmp/movies"; }
    fs::path person;
};

}

// A name taken in any way, a link to nothing included, is never made through, nor is a link on the way to it.
TEST_F(CreatedFileTest, IsMadeOnlyWhereNothingHasTheNameAndNeverThroughALink)
{
    struct Case {
        const char* name;
        fs::path path;
        std::function<void()> put;
        int code;
    };
    for (const Case& c :
         {Case{"a file", folder() / "taken.mov", [&] { write(folder() / "taken.mov", "kept"); }, EEXIST},
          Case{"a link to nothing", folder() / "dangling.mov",
               [&] { fs::create_symlink(person / "new.mov", folder() / "dangling.mov"); }, EEXIST},
          Case{"a link in the folder's place", home() / "tmp/linked/movie.mov",
               [&] { fs::create_symlink(person, home() / "tmp/linked"); }, ELOOP}}) {
        SCOPED_TRACE(c.name);
        c.put();
        const auto before = treeSnapshot(person);
        LogCapture log;
        Result<CreatedFile> created = CreatedFile::create(c.path);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().code, c.code) << created.error().message;
        EXPECT_EQ(treeSnapshot(person), before);
    }
    EXPECT_EQ(contentsOf(folder() / "taken.mov"), "kept");
}

// The file is written, cut and removed as what was made, in the folder it was made in: moved with its folder, it is
// still the one written and removed; another file put in its place is never removed.
TEST_F(CreatedFileTest, IsWrittenAndRemovedAsTheFileMadeWhereverItsNameNowPoints)
{
    Result<CreatedFile> moved = CreatedFile::create(folder() / "movie.mov");
    ASSERT_TRUE(moved) << moved.error().message;
    ASSERT_EQ(::write(moved->descriptor(), "written whole", 13), 13);
    // The folder is moved away and a link to the person's folder put in its place, naming a file of theirs.
    fs::rename(folder(), home() / "tmp/moved");
    fs::create_symlink(person, folder());
    write(person / "movie.mov", "the person's movie");
    const auto before = treeSnapshot(person);
    ASSERT_TRUE(moved->cut(7));
    ASSERT_TRUE(moved->remove());
    EXPECT_EQ(treeSnapshot(person), before);
    EXPECT_FALSE(fs::exists(home() / "tmp/moved/movie.mov"));

    fs::remove(folder());
    fs::create_directories(folder());
    Result<CreatedFile> replaced = CreatedFile::create(folder() / "movie.mov");
    ASSERT_TRUE(replaced);
    fs::rename(folder() / "movie.mov", folder() / "renamed.mov");
    write(folder() / "movie.mov", "put in its place");
    Result<void> removed = replaced->remove();
    EXPECT_FALSE(removed);
    EXPECT_EQ(contentsOf(folder() / "movie.mov"), "put in its place");
    EXPECT_TRUE(fs::exists(folder() / "renamed.mov"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), {}), 2);

    Result<CreatedFile> removedTwice = CreatedFile::create(folder() / "once.mov");
    ASSERT_TRUE(removedTwice);
    ASSERT_TRUE(removedTwice->remove());
    EXPECT_TRUE(removedTwice->remove());
    EXPECT_FALSE(fs::exists(folder() / "once.mov"));
}

}
