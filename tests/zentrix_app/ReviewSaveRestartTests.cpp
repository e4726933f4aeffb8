// A save to the photo library from the review, cut short by a kill and done again by the next start, as a person
// meets it with the application in a process of its own: the library ends with each photo once.

#include "platform/foundation/FileUtil.h"
#include "platform/photos/LibraryFolder.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace reviewsaverestarttests {

namespace {

namespace fs = std::filesystem;

constexpr char saveTheSelection[] = "tap review-share\n"
                                    "waitfor view activity.sheet\n"
                                    "press Save to Camera Roll\n"
                                    "waitfor view alert.YES\n"
                                    "press YES\n";

class ReviewSaveRestartTest : public TempHome {
protected:
    fs::path library() const { return home() / "library"; }
    size_t libraryCount() const { return photos::LibraryFolder(library()).assets().size(); }
    // The library's photo files that hold the same bytes as another of them.
    size_t duplicateFiles() const
    {
        std::set<std::string> contents;
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(library()))
            if (entry.path().filename().string().starts_with("IMG_")) {
                ++files;
                const std::vector<uint8_t> bytes = files::readFile(entry.path(), uint64_t(64) << 20).valueOr({});
                contents.emplace(bytes.begin(), bytes.end());
            }
        return files - contents.size();
    }
};

}

// Five photos saved from the review; the process is killed with some in the library and the next one held at the
// library's lock (its record written, its file not). The next start saves the same selection: the library then
// holds each of the five once, and a third save adds nothing.
TEST_F(ReviewSaveRestartTest, ASaveCutShortByAKillAndDoneAgainAfterARestartSavesEachPhotoOnce)
{
    size_t savedBeforeTheKill = 0;
    {
        std::optional<ApplicationProcess> application(std::in_place, home());
        ASSERT_TRUE(application->started());
        ASSERT_TRUE(application->act(std::string("waitfor camera\n"
                                                 "set TIMERKEY 0\n"
                                                 "set AUTOSAVE false\n"
                                                 "set SHOOTING_MODE 3\n"   // runs of 5
                                                 "tap captureButton\n"
                                                 "waitfor run-ended 600\n"
                                                 "waitfor photos 5 600\n"
                                                 "tap libraryButton\n"
                                                 "waitfor view alert.Ok\n"
                                                 "press Ok\n"
                                                 "waitfor view review-photos\n"
                                                 "tap review-select-all\n")
                                     + saveTheSelection))
            << application->errors();
        const auto giveUpAt = std::chrono::steady_clock::now() + hangLimitDuration;
        while (libraryCount() < 2 && std::chrono::steady_clock::now() < giveUpAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Holding the library's lock, as another writer would, stops the batch at its next photo.
        const int lock = ::open((library() / ".library.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        savedBeforeTheKill = libraryCount();
        application.reset();   // killed (SIGKILL), mid-batch
        ::close(lock);
    }
    ASSERT_GE(savedBeforeTheKill, 2u);
    ASSERT_LT(savedBeforeTheKill, 5u);

    ApplicationProcess next(home());
    const std::optional<std::string> report =
        next.act(std::string("waitfor camera\n"
                             "tap libraryButton\n"
                             "waitfor view review-photos\n"
                             "tap review-select-all\n")
                 + saveTheSelection + "waitfor library 5 600\n" + "waitfor view review-share\n" + saveTheSelection);
    ASSERT_TRUE(report) << next.errors();
    next.endScript();
    const std::optional<ApplicationProcess::Ended> ended = next.waitForEnd();
    ASSERT_TRUE(ended) << next.errors();
    EXPECT_EQ(ended->status, 0) << next.errors();
    EXPECT_EQ(libraryCount(), 5u) << next.errors();
    EXPECT_EQ(duplicateFiles(), 0u);
}

}
