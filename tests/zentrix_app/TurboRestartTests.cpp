// A Turbo recording's frames saved to the photo library, cut short by a kill and saved again after a restart, and a
// Turbo take on a disk that fills, with the application in a process of its own as a person meets them.

#include "platform/foundation/FileUtil.h"
#include "platform/photos/LibraryFolder.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace turborestarttests {

namespace {

namespace fs = std::filesystem;

constexpr char saveAllSelected[] = "tap turboSave\n"
                                   "press All Selected\n";

class TurboRestartTest : public TempHome {
protected:
    fs::path library() const { return home() / "library"; }
    std::vector<photos::Asset> assets() const { return photos::LibraryFolder(library()).assets(); }
};

}

// Two frames saved; then every frame, with the photo library's lock held as another writer would, so the batch
// stops at its next frame (its record written, the library not yet holding it), and the process is killed there; the
// recording's record of saves is then lost. After a start the same save leaves each frame in the library once, the
// two saved before told as there already, and a save done again adds nothing (before, every save wrote each frame
// again, and without the record the frames saved before went a second time).
TEST_F(TurboRestartTest, FramesSavedAgainAfterAKillMidSaveAreEachInTheLibraryOnce)
{
    int64_t frames = 0;
    {
        std::optional<ApplicationProcess> application(std::in_place, home());
        ASSERT_TRUE(application->started());
        const std::optional<std::string> recorded = application->act(
            std::string(recordTurboAndOpenThePreview) + "tap turboSelect\ntap turboNext\ntap turboSelect\n"
            + saveAllSelected + "waitfor library 2 600\nwaitfor view alert.OK\npress OK\n");
        ASSERT_TRUE(recorded) << application->errors();
        frames = numberAfter(*recorded, "Turbo recording: ");
        ASSERT_GE(frames, 30) << *recorded;
        // The recording's record names what the library was handed.
        const fs::path record = home() / "home" / "Documents" / "HighResRecordedFile_SavedToLibrary.plist";
        ASSERT_TRUE(fs::exists(record));
        const int lock = ::open((library() / ".library.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        ASSERT_TRUE(application->act(std::string("tap turboSelectAll\n") + saveAllSelected)) << application->errors();
        // The third frame's record is written: the library is to write it next.
        ASSERT_TRUE(waitForFiles([&] {
            const std::vector<uint8_t> bytes = files::readFile(record, 1 << 20).valueOr({});
            return std::string(bytes.begin(), bytes.end()).find("<key>frame 2 ") != std::string::npos;
        }));
        application.reset();   // killed (SIGKILL), mid-batch
        ::close(lock);
        // And the record is lost, as by a hand or a damaged disk: the library alone knows what it holds.
        ASSERT_TRUE(fs::remove(record));
    }
    ASSERT_EQ(assets().size(), 2u);

    ApplicationProcess next(home());
    const std::string reopen = "waitfor camera\ntap libraryButton\nwaitfor turbo-preview 600\ntap turboSelectAll\n";
    const std::optional<std::string> savedAgain = next.act(reopen + saveAllSelected + "waitfor view alert.OK 600\n");
    ASSERT_TRUE(savedAgain) << next.errors();
    EXPECT_NE(savedAgain->find("alert: Saved Successfully: All selected photos are saved to Camera Roll 2 of them "
                               "were there already."),
              std::string::npos)
        << *savedAgain;
    const std::optional<std::string> thirdTime =
        next.act("press OK\n" + std::string(saveAllSelected) + "waitfor view alert.OK 600\n");
    ASSERT_TRUE(thirdTime) << next.errors();
    EXPECT_NE(thirdTime->find(std::to_string(frames) + " of them were there already."), std::string::npos)
        << *thirdTime;
    next.endScript();
    ASSERT_TRUE(next.waitForEnd()) << next.errors();

    // Each frame once: as many photos as frames, no two of the same bytes.
    const std::vector<photos::Asset> saved = assets();
    EXPECT_EQ(int64_t(saved.size()), frames);
    std::set<std::string> contents;
    for (const photos::Asset& asset : saved) {
        const std::vector<uint8_t> bytes =
            files::readFile(asset.resources.at(0).fileURL, uint64_t(64) << 20).valueOr({});
        contents.emplace(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(contents.size(), saved.size());
}

// A take on a disk that fills: the alert's count of the photos that could not be written is the count of frames the
// report says the failed write cost (before, the alert counted one refused frame however many were, and the report
// left out the frames cut off with the movie's last fragment).
TEST_F(TurboRestartTest, ATakeOnAFullDiskTellsTheFramesItLostAsTheReportCountsThem)
{
    ApplicationProcess application(home());
    const std::optional<std::string> report =
        application.act("set Key_IsTurboModeOn true\nwaitfor camera\ntap captureButton\nwaitfor turbo-frames 40 600\n"
                        "tap captureButton\nwaitfor run-ended 600\nfilesizelimit 12000\ntap captureButton\n"
                        "waitfor run-ended 600\nwaitfor view alert.OK 600\n");
    ASSERT_TRUE(report) << application.errors();
    const int64_t told = numberAfter(*report, "alert: Disk Full: [^\n]* ");
    const int64_t notWritten = numberAfter(*report, "last sub-session [^\n]* refused by the writer, ");
    EXPECT_GT(told, 0) << *report;
    EXPECT_EQ(told, notWritten) << *report;
}

}
