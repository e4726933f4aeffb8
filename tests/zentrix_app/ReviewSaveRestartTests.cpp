// A save from the review, to the photo library or to Files, cut short and done again by the next start, as a person
// meets it with the application in a process of its own: each photo ends there once.

#include "platform/foundation/FileUtil.h"
#include "platform/photos/LibraryFolder.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace reviewsaverestarttests {

namespace {

namespace fs = std::filesystem;

constexpr char shootFiveAndOpenTheReview[] = "waitfor camera\n"
                                             "set TIMERKEY 0\n"
                                             "set AUTOSAVE false\n"
                                             "set SHOOTING_MODE 3\n"   // runs of 5
                                             "tap captureButton\n"
                                             "waitfor run-ended 600\n"
                                             "waitfor photos 5 600\n"
                                             "tap libraryButton\n"
                                             "waitfor view alert.Ok\n"
                                             "press Ok\n"
                                             "waitfor view review-photos\n";

constexpr char reopenTheReview[] = "waitfor camera\n"
                                   "tap libraryButton\n"
                                   "waitfor view review-photos\n";

constexpr char saveTheSelection[] = "tap review-share\n"
                                    "waitfor view activity.sheet\n"
                                    "press Save to Camera Roll\n"
                                    "waitfor view alert.YES\n"
                                    "press YES\n";

class ReviewSaveRestartTest : public TempHome {
protected:
    fs::path library() const { return home() / "library"; }
    size_t libraryCount() const { return photos::LibraryFolder(library()).assets().size(); }
    // The files of the folder, named so, that hold the same bytes as another of them.
    static size_t duplicateFiles(const fs::path& folder, const std::string& prefix)
    {
        std::set<std::string> contents;
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(prefix)) {
                ++files;
                const std::vector<uint8_t> bytes = files::readFile(entry.path(), uint64_t(64) << 20).valueOr({});
                contents.emplace(bytes.begin(), bytes.end());
            }
        return files - contents.size();
    }
};

}

// Two of five photos saved from the review; then all five, with the library's lock held as another writer would,
// so the batch stops at its next photo, and the process is killed there. The next start saves the same selection:
// the library then holds each of the five once, and a third save adds nothing.
TEST_F(ReviewSaveRestartTest, ASaveCutShortByAKillAndDoneAgainAfterARestartSavesEachPhotoOnce)
{
    size_t savedBeforeTheKill = 0;
    {
        std::optional<ApplicationProcess> application(std::in_place, home());
        ASSERT_TRUE(application->started());
        ASSERT_TRUE(application->act(std::string(shootFiveAndOpenTheReview)
                                     + "tapcell review-photos 0\ntapcell review-photos 1\n" + saveTheSelection
                                     + "waitfor library 2 600\nwaitfor view review-share\n"))
            << application->errors();
        const int lock = ::open((library() / ".library.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        ASSERT_TRUE(application->act(std::string("tap review-select-all\n") + saveTheSelection))
            << application->errors();
        savedBeforeTheKill = libraryCount();
        application.reset();   // killed (SIGKILL), mid-batch
        ::close(lock);
    }
    ASSERT_EQ(savedBeforeTheKill, 2u);

    ApplicationProcess next(home());
    const std::optional<std::string> report =
        next.act(std::string(reopenTheReview) + "tap review-select-all\n" + saveTheSelection + "waitfor library 5 600\n"
                 + "waitfor view review-share\n" + saveTheSelection);
    ASSERT_TRUE(report) << next.errors();
    next.endScript();
    const std::optional<ApplicationProcess::Ended> ended = next.waitForEnd();
    ASSERT_TRUE(ended) << next.errors();
    EXPECT_EQ(ended->status, 0) << next.errors();
    EXPECT_EQ(libraryCount(), 5u) << next.errors();
    EXPECT_EQ(duplicateFiles(library(), "IMG_"), 0u);
}

// Five photos auto-saved; between starts, the last line of the library's additions, which holds the newest records,
// is cut in half (a disk fault, a sync tool, a crash that lost the change journal as well), and later the index is
// lost with its additions: each next start's save of the whole run from the review finds every photo in the library
// and adds none (before, the cut line had the save write the fifth photo again, and the lost index all five).
TEST_F(ReviewSaveRestartTest, AutoSavedPhotosStayOnceInALibraryWhoseRecordsWereDamagedOrLost)
{
    {
        ApplicationProcess application(home());
        ASSERT_TRUE(application.started());
        ASSERT_TRUE(application.act("waitfor camera\n"
                                    "set TIMERKEY 0\n"
                                    "set AUTOSAVE true\n"
                                    "set hasShownLongPressAlert true\n"
                                    "set SHOOTING_MODE 3\n"
                                    "tap captureButton\n"
                                    "waitfor run-ended 600\n"
                                    "waitfor library 5 600\n"))
            << application.errors();
        application.endScript();
        ASSERT_TRUE(application.waitForEnd()) << application.errors();
    }
    const fs::path additions = library() / ".library-additions";
    const std::function<void()> cutTheLastLine = [&] {
        std::vector<uint8_t> lines = files::readFile(additions, uint64_t(1) << 20).value();
        ASSERT_GT(lines.size(), 1u);
        const auto lastStart = std::find(lines.rbegin() + 1, lines.rend(), '\n').base();
        lines.resize(size_t(lastStart - lines.begin()) + size_t(lines.end() - lastStart) / 2);
        ASSERT_TRUE(files::writeAtomically(additions, lines));
    };
    const std::function<void()> loseTheIndex = [&] {
        ASSERT_TRUE(fs::remove(additions));
        ASSERT_TRUE(fs::remove(library() / ".library.plist"));
    };
    for (const auto& damage : {cutTheLastLine, loseTheIndex}) {
        ASSERT_NO_FATAL_FAILURE(damage());
        ApplicationProcess next(home());
        ASSERT_TRUE(next.act(std::string(reopenTheReview) + "tap review-select-all\n" + saveTheSelection
                             + "waitfor view review-share\n"))
            << next.errors();
        next.endScript();
        ASSERT_TRUE(next.waitForEnd()) << next.errors();
        EXPECT_EQ(libraryCount(), 5u) << next.errors();
        EXPECT_EQ(duplicateFiles(library(), "IMG_"), 0u);
    }
}

// Five photos auto-saved, then erased from the review, by Done or by Delete, and the process killed at the first change
// the erase makes in the photo store (seen as the person's system sees it, through inotify), wherever that lands:
// after the next start each photo is whole or gone, nothing of an erase is left, and the review's save of what
// stayed adds nothing to the library (before, a photo part-removed came back without its record and was saved
// again).
TEST_F(ReviewSaveRestartTest, AnEraseKilledMidWayLeavesEachPhotoWholeOrGoneAndSavedOnce)
{
    const fs::path photos = home() / "home" / "Library" / "photos";
    for (const char* erase : {"tap review-done\n", "tap review-select-all\ntap review-delete\n"}) {
        SCOPED_TRACE(erase);
        for (const char* folder : {"home", "library", "user"})
            fs::remove_all(home() / folder);
        std::map<std::string, std::set<std::string>> whole;   // photo folder -> its files (but the screen copies)
        auto photoFolders = [&] {
            std::map<std::string, std::set<std::string>> found;
            std::vector<std::string> hidden;
            for (auto it = fs::recursive_directory_iterator(photos); it != fs::recursive_directory_iterator(); ++it) {
                const fs::path relative = it->path().lexically_relative(photos);
                const std::string name = it->path().filename().string();
                if (name.starts_with('.'))
                    hidden.push_back(relative.string());
                else if (std::distance(relative.begin(), relative.end()) == 3 && name != "s.im" && name != "t.im")
                    found[relative.parent_path().string()].insert(name);
            }
            EXPECT_TRUE(hidden.empty()) << testing::PrintToString(hidden);
            return found;
        };
        {
            std::optional<ApplicationProcess> application(std::in_place, home());
            ASSERT_TRUE(application->act("waitfor camera\nset TIMERKEY 0\nset AUTOSAVE true\n"
                                         "set CREATE_FOLDERS_IS_ON false\nset hasShownLongPressAlert true\n"
                                         "set SHOOTING_MODE 3\ntap captureButton\nwaitfor run-ended 600\n"
                                         "waitfor library 5 600\ntap libraryButton\nwaitfor view review-done 600\n"
                                         + std::string(erase) + "waitfor view alert.Yes\n"))
                << application->errors();
            whole = photoFolders();
            ASSERT_EQ(whole.size(), 5u);
            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            std::vector<fs::path> watched{photos, photos / "0001"};
            for (const auto& [photo, files] : whole)
                watched.push_back(photos / photo);
            for (const fs::path& folder : watched)
                ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_MOVED_FROM | IN_DELETE), 0);
            application->send("press Yes\n");
            pollfd changed{watch, POLLIN, 0};
            ASSERT_EQ(::poll(&changed, 1, int(applicationWaitLimitHere() * 1000)), 1);
            application.reset();   // killed (SIGKILL), mid-erase
            ::close(watch);
        }
        ApplicationProcess next(home());
        const std::optional<std::string> started = next.act("waitfor camera\n");
        ASSERT_TRUE(started) << next.errors();
        const auto left = photoFolders();
        for (const auto& [photo, files] : left)
            EXPECT_EQ(files, whole[photo]) << photo << " is not whole";
        if (!left.empty()) {
            ASSERT_TRUE(next.act("tap libraryButton\nwaitfor view review-select-all 600\ntap review-select-all\n"
                                 + std::string(saveTheSelection) + "waitfor view review-share 600\n"))
                << next.errors();
        }
        next.endScript();
        ASSERT_TRUE(next.waitForEnd()) << next.errors();
        EXPECT_EQ(libraryCount(), 5u) << next.errors();
    }
}

// Two of five photos saved to Files, then the process killed, leaving what a kill mid-write leaves: the hidden
// temporary file of a third; after a start, all five saved to Files on a disk too full for any file, which says that
// Files holds two of them, then again with room: Files holds each photo once and nothing else (before, the last save
// wrote all five again, and the temporary file stayed for good).
TEST_F(ReviewSaveRestartTest, SaveToFilesDoneAgainAfterARestartWritesOnlyWhatFilesLacks)
{
    constexpr char saveToFiles[] = "tap review-share\n"
                                   "waitfor view activity.sheet\n"
                                   "press Save to Files\n";
    const fs::path filesFolder = home() / "home" / "Files";
    auto filesHeld = [&] {
        std::error_code error;
        return std::distance(fs::directory_iterator(filesFolder, error), fs::directory_iterator());
    };
    {
        ApplicationProcess application(home());
        ASSERT_TRUE(application.started());
        ASSERT_TRUE(application.act(std::string(shootFiveAndOpenTheReview)
                                    + "tapcell review-photos 0\ntapcell review-photos 1\n" + saveToFiles))
            << application.errors();
        ASSERT_EQ(filesHeld(), 2);
        ASSERT_TRUE(
            files::writeAtomically(filesFolder / ".Photo 3.jpeg.tmp-k1LLed", std::vector<uint8_t>(4096, 0xff)).ok());
    }   // killed

    ApplicationProcess next(home());
    const std::optional<std::string> cutShort =
        next.act(std::string(reopenTheReview) + "tap review-select-all\n" + "filesizelimit 1\n" + saveToFiles
                 + "waitfor view alert.OK\n");
    ASSERT_TRUE(cutShort) << next.errors();
    EXPECT_NE(cutShort->find("alert: Not All Saved to Files: 2 of 5 photos are saved to Files (2 of them before)."),
              std::string::npos)
        << *cutShort;
    ASSERT_TRUE(
        next.act(std::string("press OK\nfilesizelimit 4000000\n") + saveToFiles + "waitfor view review-share\n"))
        << next.errors();
    next.endScript();
    ASSERT_TRUE(next.waitForEnd()) << next.errors();
    EXPECT_EQ(filesHeld(), 5) << next.errors();
    EXPECT_EQ(duplicateFiles(filesFolder, "Photo "), 0u);
}

}
