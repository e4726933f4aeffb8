#include "platform/foundation/FileUtil.h"

#include "tests/support/PipeInPlace.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace fileutiltests {

namespace fs = std::filesystem;
using testfiles::bytesOf;
using testfiles::write;

using FileUtil = TempHome;

TEST_F(FileUtil, AtomicWriteReplacesWholeKeepsTheModeAndLeavesNothingBehind)
{
    fs::path file = home() / "index";
    write(file, "old content that is longer");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(files::writeAtomically(file, bytesOf("new")));
    auto back = files::readFile(file, 64);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(home()), fs::directory_iterator()), 1);

    auto missingFolder = files::writeAtomically(home() / "no/such/folder/file", bytesOf("x"));
    EXPECT_FALSE(missingFolder);
    EXPECT_NE(missingFolder.error().message.find("no/such/folder"), std::string::npos);
    EXPECT_FALSE(files::readFile(home() / "absent", 64));
    EXPECT_FALSE(files::readFile(home(), 64));
}

// A file past its reader's bound is refused before any of it is read or memory taken for it: a hole of 4 GiB,
// which costs no disk, is refused at once.
TEST_F(FileUtil, AFileLargerThanItsBoundIsRefusedUnread)
{
    fs::path file = home() / "hole";
    write(file, "");
    fs::resize_file(file, uint64_t(4) << 30);
    auto refused = files::readFile(file, uint64_t(1) << 20);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EFBIG);
    EXPECT_NE(refused.error().message.find("hole"), std::string::npos) << refused.error().message;
    fs::resize_file(file, 16);
    EXPECT_EQ(files::readFile(file, 16).value().size(), 16u);
    EXPECT_FALSE(files::readFile(file, 15));
}

// Whatever stands in a stored file's place that is not a regular file is refused at once, named and with its kind,
// and never waited on: a named pipe (whose open would wait for a writer), a device, a folder, followed through a
// link outside the home too. A regular file behind such a link reads as ever; beneath the home a link is refused.
TEST_F(FileUtil, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    const fs::path pipe = home() / "settings.plist";
    ASSERT_TRUE(pipeinplace::make(pipe));
    const fs::path links = home().parent_path() / (home().filename().string() + "-links");
    fs::create_directories(links);
    fs::create_symlink(pipe, links / "link-to-pipe");
    write(home() / "plain", "kept");
    fs::create_symlink(home() / "plain", links / "link-to-plain");
    fs::create_symlink(home() / "plain", home() / "link-to-plain");
    struct Case {
        fs::path path;
        const char* kind;
    };
    for (const auto& [path, kind] : {Case{pipe, "a named pipe"}, Case{links / "link-to-pipe", "a named pipe"},
                                     Case{"/dev/zero", "a device"}, Case{home(), "a folder"}}) {
        SCOPED_TRACE(path.string());
        Result<std::vector<uint8_t>> read = makeError("not read");
        ASSERT_TRUE(pipeinplace::returnsWithoutWaiting(pipe, [&] { read = files::readFile(path, 64); }));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, files::kNotARegularFile);
        EXPECT_NE(read.error().message.find(path.string() + " is " + kind), std::string::npos) << read.error().message;
        bool opened = true;
        ASSERT_TRUE(pipeinplace::returnsWithoutWaiting(pipe, [&] { opened = files::openRegularFile(path).ok(); }));
        EXPECT_FALSE(opened);
    }
    EXPECT_EQ(files::readFile(links / "link-to-plain", 64).value(), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(files::readFile(home() / "link-to-plain", 64).error().code, ELOOP);
    EXPECT_EQ(files::openRegularFile(home() / "absent").error().code, ENOENT);
    fs::remove_all(links);
}

// A stored file of the application's own is read only as it stands: a link in its place is refused, named, and not
// followed, even to a regular file; a named pipe is refused without waiting, as readFile refuses it.
TEST_F(FileUtil, AStoredFileIsReadWithoutFollowingALinkInItsPlace)
{
    write(home() / "elsewhere", "someone's");
    write(home() / "own", "own");
    fs::create_symlink(home() / "elsewhere", home() / "link");
    const fs::path pipe = home() / "pipe";
    ASSERT_TRUE(pipeinplace::make(pipe));
    EXPECT_EQ(files::readFileWithoutFollowing(home() / "own", 64).value(), (std::vector<uint8_t>{'o', 'w', 'n'}));
    const auto link = files::readFileWithoutFollowing(home() / "link", 64);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().code, ELOOP);
    EXPECT_NE(link.error().message.find((home() / "link").string() + " is a symbolic link"), std::string::npos);
    Result<std::vector<uint8_t>> read = makeError("not read");
    ASSERT_TRUE(pipeinplace::returnsWithoutWaiting(pipe, [&] { read = files::readFileWithoutFollowing(pipe, 64); }));
    EXPECT_EQ(read.error().code, files::kNotARegularFile);
    EXPECT_EQ(files::readFileWithoutFollowing(home() / "absent", 64).error().code, ENOENT);
    EXPECT_EQ(files::readFileWithoutFollowing(home() / "own", 2).error().code, EFBIG);
}

TEST_F(FileUtil, WriteWithoutReplacingCreatesWholeButNeverOverwrites)
{
    fs::path file = home() / "IMG_0001.JPG";
    ASSERT_TRUE(files::writeAtomicallyWithoutReplacing(file, bytesOf("first")));
    auto second = files::writeAtomicallyWithoutReplacing(file, bytesOf("second"));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EEXIST);
    auto back = files::readFile(file, 64);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(home()), fs::directory_iterator()), 1);   // no temporary left
}

// A file handed over by someone else is read and moved as it was opened, whatever its name is swapped for after.
TEST_F(FileUtil, AnOpenedFileIsReadAndMovedAsOpenedNeverThroughALink)
{
    write(home() / "in" / "p.im", "the shot");
    write(home() / "in" / "other", "an outside file");
    fs::create_symlink(home() / "in" / "other", home() / "in" / "link");
    Result<files::FileDescriptor> folder = files::openWithoutFollowing(AT_FDCWD, home() / "in", true);
    ASSERT_TRUE(folder);
    EXPECT_EQ(files::openWithoutFollowing(folder->get(), "link").error().code, ELOOP);
    EXPECT_EQ(files::openWithoutFollowing(folder->get(), "p.im", true).error().code, ENOTDIR);
    EXPECT_EQ(files::openWithoutFollowing(AT_FDCWD, home() / "in" / "link", true).error().code, ELOOP);
    Result<std::vector<std::string>> names = files::folderEntryNames(folder->get());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"link", "other", "p.im"}));

    Result<files::FileDescriptor> shot = files::openWithoutFollowing(folder->get(), "p.im");
    ASSERT_TRUE(shot);
    fs::rename(home() / "in" / "link", home() / "in" / "p.im");   // swapped once opened
    Result<std::vector<uint8_t>> read = files::readOpenFile(shot->get(), 8, "p.im");
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), "the shot");
    EXPECT_EQ(files::readOpenFile(shot->get(), 7, "p.im").error().code, EFBIG);
    // The swapped name is put back, and nothing arrives.
    Result<void> moved = files::moveOpenedFile(folder->get(), "p.im", *shot, home() / "store");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, ESTALE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home() / "store")));
    EXPECT_TRUE(fs::is_symlink(home() / "in" / "p.im"));

    Result<files::FileDescriptor> other = files::openWithoutFollowing(folder->get(), "other");
    ASSERT_TRUE(other);
    ASSERT_TRUE(files::moveOpenedFile(folder->get(), "other", *other, home() / "store"));
    Result<std::vector<uint8_t>> arrived = files::readFile(home() / "store", 64);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(std::string(arrived->begin(), arrived->end()), "an outside file");
    EXPECT_FALSE(fs::exists(home() / "in" / "other"));
}

// Moving or linking an opened file in never replaces a file at its new name: both stay as they were. Linked, the
// file has both names; swapped for another file once opened, it gets none.
TEST_F(FileUtil, AnOpenedFileMovedOrLinkedInNeverReplacesOne)
{
    write(home() / "in" / "live.mov", "the shot's movie");
    write(home() / "store" / "live.mov", "the photo's own movie");
    Result<files::FileDescriptor> folder = files::openWithoutFollowing(AT_FDCWD, home() / "in", true);
    ASSERT_TRUE(folder);
    Result<files::FileDescriptor> movie = files::openWithoutFollowing(folder->get(), "live.mov");
    ASSERT_TRUE(movie);
    auto text = [](const fs::path& file) {
        const std::vector<uint8_t> bytes = files::readFile(file, 64).valueOr({});
        return std::string(bytes.begin(), bytes.end());
    };
    for (auto place : {&files::moveOpenedFile, &files::linkOpenedFile}) {
        Result<void> placed = place(folder->get(), "live.mov", *movie, home() / "store" / "live.mov");
        ASSERT_FALSE(placed);
        EXPECT_EQ(placed.error().code, EEXIST);
        EXPECT_EQ(text(home() / "store" / "live.mov"), "the photo's own movie");
        EXPECT_EQ(text(home() / "in" / "live.mov"), "the shot's movie");
    }

    ASSERT_TRUE(files::linkOpenedFile(folder->get(), "live.mov", *movie, home() / "store" / "second.mov"));
    EXPECT_TRUE(fs::equivalent(home() / "in" / "live.mov", home() / "store" / "second.mov"));
    write(home() / "in" / "other", "another file");
    fs::rename(home() / "in" / "other", home() / "in" / "live.mov");   // swapped once opened
    Result<void> swapped = files::linkOpenedFile(folder->get(), "live.mov", *movie, home() / "store" / "third.mov");
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().code, ESTALE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(home() / "store" / "third.mov")));
}

TEST_F(FileUtil, RenamingWithoutReplacingLeavesAnExistingFolderAlone)
{
    write(home() / "built" / "p.im", "new");
    write(home() / "0001" / "p.im", "earlier");
    fs::create_directories(home() / "0002");   // empty: a plain rename would replace it
    for (const char* taken : {"0001", "0002"}) {
        Result<void> renamed = files::renameWithoutReplacing(home() / "built", home() / taken);
        ASSERT_FALSE(renamed);
        EXPECT_EQ(renamed.error().code, EEXIST);
    }
    EXPECT_TRUE(fs::is_empty(home() / "0002"));
    ASSERT_TRUE(files::renameWithoutReplacing(home() / "built", home() / "0003"));
    EXPECT_TRUE(fs::exists(home() / "0003" / "p.im"));
    EXPECT_FALSE(fs::exists(home() / "built"));
}

TEST_F(FileUtil, SizesAreSixtyFourBit)
{
    fs::path big = home() / "movies/HighResRecordedFile.mov";
    write(big, "");
    fs::resize_file(big, 5'000'000'000ULL);   // sparse: no disk space used
    write(home() / "movies/thumbnails_folder/0.jpg", "12345");
    fs::create_symlink("/usr", home() / "movies/link");             // not followed
    fs::create_hard_link(big, home() / "movies/second name.mov");   // the same file, counted once

    EXPECT_EQ(files::fileSize(big).valueOr(0), 5'000'000'000ULL);
    EXPECT_EQ(files::folderSize(home() / "movies").valueOr(0), 5'000'000'005ULL);
    EXPECT_FALSE(files::fileSize(home() / "absent"));
    EXPECT_FALSE(files::folderSize(big));

    auto space = files::diskSpace(home());
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->available, space->total);
}

TEST_F(FileUtil, TreeRemovalStaysInsideItsBase)
{
    fs::path base = home() / "Documents";
    fs::path outside = home() / "outside";
    write(base / "group/1/p.im", "photo");
    write(outside / "keep", "precious");
    fs::create_symlink(outside, base / "escape");

    struct Case {
        fs::path target;
        bool removed;
    };
    for (const auto& [target, removed] :
         std::initializer_list<Case>{{base / "../outside", false},
                                     {base / "group/../../outside/keep", false},
                                     {base, false},
                                     {base / ".", false},
                                     {outside, false},
                                     {base / "escape/keep", false},   // through a link to outside
                                     {base / "escape", true},         // the link itself, not what it points to
                                     {base / "group", true}}) {
        auto result = files::removeTreeWithin(target, base);
        EXPECT_EQ(bool(result), removed) << target;
    }
    EXPECT_FALSE(fs::exists(base / "group"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "escape")));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    EXPECT_TRUE(fs::exists(base));
    EXPECT_TRUE(files::removeTreeWithin(base / "never-there", base));
}

TEST_F(FileUtil, ATreeIsRemovedWhileOtherThreadsReplaceFilesInIt)
{
    // Thumbnail makers replacing copies in the folders being erased: the erase must still succeed.
    const fs::path base = home() / "photos";
    for (int round = 0; round < 20; ++round) {
        for (int group = 0; group < 20; ++group)
            for (int photo = 0; photo < 5; ++photo)
                write(base / "tree" / std::to_string(group) / std::to_string(photo), "p");
        std::atomic<bool> stop = false;
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w)
            writers.emplace_back([&, w] {
                for (int n = w; !stop; n += 4)
                    (void)files::writeAtomically(base / "tree" / std::to_string(n % 20) / "s.im", bytesOf("copy"));
            });
        const auto removed = files::removeTreeWithin(base / "tree", base);
        stop = true;
        for (std::thread& writer : writers)
            writer.join();
        ASSERT_TRUE(removed) << removed.error().message;
        fs::remove_all(base / "tree");
    }
}

}
