// A quit (SIGTERM) in the middle of the application's long jobs, with the application in a process of its own as
// a person runs it: it ends within the allowance the README promises, loses nothing, and leaves no temporary file
// that the next start keeps.
//
// The allowance is the property under test, so it is checked as the real time from the signal to the process's
// exit. The application counts the allowance from the signal's arrival and keeps its own waits 2.5 s short of it,
// and a watchdog, counting from the signal's arrival too, ends it a moment before the allowance whatever holds it
// (which the tests see as a failure: the quit's own waits must be bounded); the moment left covers the process's end
// itself on a loaded machine. Every other wait here is for a state (a report, a file), with only the hang limit.

#include "platform/photos/LibraryFolder.h"
#include "platform/photos/SourceIndex.h"
#include "platform/ui/app/Application.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_app/ApplicationProcess.h"
#include "tools/zentrix/QuitWatchdog.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// These time the real program against the quit's 30 s, which a sanitizer's many-fold slower program does not
// keep by its own means (the watchdog ends it instead): they run in the optimised build only.
#ifndef __SANITIZE_ADDRESS__

namespace quittests {

namespace {

namespace fs = std::filesystem;

constexpr int endedBySignal = 128 + SIGTERM;

// The number of photos a `report` gives for "photo store" or "photo library"; -1 when it gives none.
int photosIn(const std::string& report, const std::string& where)
{
    std::smatch found;
    if (!std::regex_search(report, found, std::regex(where + ": [^\n]* \\(([0-9]+) photos\\)")))
        return -1;
    return std::stoi(found[1]);
}

// Files a write cut short may leave: temporary files (".tmp-"), the library's change journal, and the folders of
// movies being written.
std::vector<fs::path> unfinishedFiles(const fs::path& folder)
{
    std::vector<fs::path> left;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find(".tmp-") != std::string::npos || name.starts_with(".library-change")
            || (name.starts_with("movie-") && it->is_directory()) || name == "tmp.mov")
            left.push_back(it->path());
    }
    return left;
}

// Holds the photo library's lock, as another writer would: every write of the application waits for it.
class LibraryHold {
public:
    explicit LibraryHold(const fs::path& library)
        : m_fd(::open((library / ".library.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~LibraryHold() { release(); }
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;
    bool held() const { return m_held; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_held = false;
};

class QuitTest : public TempHome {
protected:
    fs::path library() const { return home() / "library"; }
    fs::path applicationHome() const { return home() / "home"; }

    // The quit ended within the allowance, as a signal ends it; what it wrote meanwhile goes with the failure.
    void expectEndedInTime(const std::optional<ApplicationProcess::Ended>& ended, const ApplicationProcess& process)
    {
        ASSERT_TRUE(ended) << "the quit never ended\n" << process.errors();
        EXPECT_LT(ended->seconds, ui::Application::quitAllowance) << process.errors();
        EXPECT_EQ(ended->status, endedBySignal) << process.errors();
        // Ended by its own bounded waits, not cut short by the watchdog that ends a quit something holds for ever.
        EXPECT_EQ(process.errors().find("the quit did not end in time"), std::string::npos) << process.errors();
    }
};

constexpr char shootAndOpenTheReview[] = "waitfor camera\n"
                                         "set TIMERKEY 0\n"
                                         "set SHOOTING_MODE 5\n"   // runs of 25
                                         "tap captureButton\n"
                                         "waitfor run-ended 600\n"
                                         "waitfor photos 25 600\n"
                                         "tap libraryButton\n"
                                         "waitfor view alert.Ok\n"
                                         "press Ok\n"
                                         "waitfor view review-photos\n"
                                         "tap review-select-all\n";

}

// A 4K movie of 25 photos, ended by a quit while it is being written: the process ends in time, the photos stay in
// the store, and the next start removes the unfinished movie the quit left.
TEST_F(QuitTest, AQuitDuringAnExportEndsInTimeAndTheNextStartRemovesTheUnfinishedMovie)
{
    {
        ApplicationProcess application(home());
        ASSERT_TRUE(application.started());
        ASSERT_TRUE(application.act(std::string(shootAndOpenTheReview)
                                    + "tap review-share\n"
                                      "waitfor view activity.sheet\n"
                                      "press Export as Video\n"
                                      "waitfor view exportOptionsTable\n"
                                      "tapcell exportOptionsTable 0\n"
                                      "pick exportOptionsPicker 3\n"
                                      "tap exportPickerDone\n"))
            << application.errors();
        application.send("tap exportVideoButton\nwaitfor library 1000 86400\n");
        const fs::path tmp = applicationHome() / "tmp";
        ASSERT_TRUE(waitForFiles([&] {
            std::error_code error;
            for (fs::directory_iterator it(tmp, error), end; !error && it != end; it.increment(error))
                if (fs::exists(it->path() / "tmp.mov"))
                    return true;
            return false;
        })) << application.errors();
        expectEndedInTime(application.terminate(), application);
    }

    ApplicationProcess next(home());
    const std::optional<std::string> report = next.act("waitfor camera\n");
    ASSERT_TRUE(report) << next.errors();
    EXPECT_EQ(photosIn(*report, "photo store"), 25);
    EXPECT_EQ(unfinishedFiles(home()), std::vector<fs::path>{});
}

// A 48-megapixel RAW photo auto-saved while another writer holds the photo library: a quit cannot wait for the
// write, so it ends in time and leaves the save to the next start, which saves the photo once, with no temporary
// file left. (Before, the quit waited for the write for ever, and took the whole allowance and more for a long one.)
TEST_F(QuitTest, AQuitDuringAHeldRawSaveEndsInTimeAndTheNextStartSavesThePhotoOnce)
{
    std::optional<LibraryHold> hold;
    {
        ApplicationProcess application(home());
        ASSERT_TRUE(application.started());
        // The start reads the library under its lock: the hold comes once the application runs.
        ASSERT_TRUE(application.act("waitfor camera\n")) << application.errors();
        hold.emplace(library());
        ASSERT_TRUE(hold->held());
        const std::optional<std::string> shot = application.act("set AUTOSAVE true\n"
                                                                "set TIMERKEY 0\n"
                                                                "set SHOOTING_MODE 2\n"
                                                                "shortcut 48MP Mode\n"
                                                                "waitfor camera\n"
                                                                "tap captureButton\n"
                                                                // Stored; its save waits for the library.
                                                                "waitfor photos 1 600\n");
        ASSERT_TRUE(shot) << application.errors();
        EXPECT_EQ(photosIn(*shot, "photo library"), 0);
        application.send("waitfor library 1 86400\n");
        expectEndedInTime(application.terminate(), application);
    }
    hold.reset();
    EXPECT_TRUE(photos::LibraryFolder(library()).assets().empty());

    ApplicationProcess next(home());
    const std::optional<std::string> report = next.act("waitfor camera\nwaitfor library 1 600\n");
    ASSERT_TRUE(report) << next.errors();
    EXPECT_EQ(photosIn(*report, "photo store"), 1);
    next.endScript();
    const std::optional<ApplicationProcess::Ended> ended = next.waitForEnd();
    ASSERT_TRUE(ended) << next.errors();
    EXPECT_EQ(ended->status, 0) << next.errors();
    const std::vector<photos::Asset> saved = photos::LibraryFolder(library()).assets();
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(unfinishedFiles(home()), std::vector<fs::path>{});
}

// A Turbo recording's frames being saved while another writer holds the photo library: the quit lets the batch go
// on as long as its allowance lets it, then ends in time saying what it gave up (before, it dropped the batch
// without a word).
TEST_F(QuitTest, AQuitDuringAHeldTurboSaveEndsInTimeSayingWhatItGaveUp)
{
    ApplicationProcess application(home());
    ASSERT_TRUE(application.started());
    ASSERT_TRUE(application.act(recordTurboAndOpenThePreview)) << application.errors();
    const LibraryHold hold(library());
    ASSERT_TRUE(hold.held());
    ASSERT_TRUE(application.act("tap turboSelectAll\ntap turboSave\npress All Selected\n")) << application.errors();
    expectEndedInTime(application.terminate(), application);
    EXPECT_NE(application.errors().find("Turbo: the process ends before the batch of "), std::string::npos)
        << application.errors();
}

// The start's pass over a photo library whose index of sources went is held up by another writer: the camera shows
// all the same (before, the start waited for the library), and a quit ends in time, leaving the pass to the next
// start, which makes the index of sources again, nothing half-written left behind.
TEST_F(QuitTest, AQuitDuringTheStartsHeldPassOverTheLibraryEndsInTime)
{
    std::vector<photos::PreparedAsset> photo(1);
    photo[0].localIdentifier = "P/1";
    photo[0].source = "photo 1";
    photo[0].files.push_back({photos::ResourceType::Photo, "JPG", {0xff, 0xd8, 0xff, 0xd9}});
    ASSERT_TRUE(photos::LibraryFolder(library()).add(std::move(photo)));
    ASSERT_TRUE(fs::remove(library() / photos::sourceindex::kFileName));
    std::optional<LibraryHold> hold;
    hold.emplace(library());
    ASSERT_TRUE(hold->held());
    {
        ApplicationProcess application(home());
        ASSERT_TRUE(application.started());
        ASSERT_TRUE(application.act("waitfor camera\n")) << application.errors();
        expectEndedInTime(application.terminate(), application);
    }
    hold.reset();
    EXPECT_FALSE(photos::sourceindex::covers(library()));

    ApplicationProcess next(home());
    const std::optional<std::string> report = next.act("waitfor camera\nwaitfor library 1 600\n");
    ASSERT_TRUE(report) << next.errors();
    next.endScript();
    const std::optional<ApplicationProcess::Ended> ended = next.waitForEnd();
    ASSERT_TRUE(ended) << next.errors();
    EXPECT_EQ(ended->status, 0) << next.errors();
    EXPECT_TRUE(photos::sourceindex::covers(library()));
    EXPECT_TRUE(photos::LibraryFolder(library()).holds({photos::sourceindex::Key::Kind::Source, "photo 1"}));
    EXPECT_EQ(unfinishedFiles(home()), std::vector<fs::path>{});
}

// A delay between shots edited by hand into no time to wait (not a number, infinite, past a float's range, below
// zero) reads as no delay: the continuous run shoots on, and the quit after it ends in time. (A delay that was not a
// number stopped the run after its first photo, and its timer held the quit for good.)
TEST_F(QuitTest, AHandEditedDelayThatIsNoTimeToWaitShootsWithoutADelayAndTheQuitEndsInTime)
{
    const std::string delays[] = {"nan seconds", "NaN minutes", "inf seconds", "1e300 seconds", "-5 seconds"};
    for (size_t index = 0; index < std::size(delays); ++index) {
        SCOPED_TRACE(delays[index]);
        ApplicationProcess application(home() / std::to_string(index));
        ASSERT_TRUE(application.started());
        const std::string setTheDelay = "set DELAY_STRING " + delays[index] + "\n";
        ASSERT_TRUE(application.act("waitfor camera\n"
                                    "set SHOOTING_MODE 0\n"   // continuous, with the delay
                                    "set TIMERKEY 0\n"
                                    + setTheDelay
                                    + "tap captureButton\n"
                                      "waitfor photos 3 600\n"
                                      "tap captureButton\n"
                                      "waitfor run-ended 600\n"))
            << application.errors();
        expectEndedInTime(application.terminate(), application);
    }
}

// The test harness drives the application through its input, a line at a time: a signal while the application
// waits for the next line ends it in order, as during any other command, not by the watchdog.
TEST_F(QuitTest, ASignalWhileTheScriptWaitsForItsNextLineEndsTheApplicationInOrder)
{
    ApplicationProcess application(home());
    ASSERT_TRUE(application.started());
    ASSERT_TRUE(application.act("waitfor camera\n")) << application.errors();
    expectEndedInTime(application.terminate(), application);
}

// A quit held for good (the test's switch makes it wait for ever once it has begun) is ended by the watchdog: within
// the allowance, yet not before the quit's own work had its time; with the signal's status, as a quit that ends in
// order; and saying so. This one waits out the real watchdog.
TEST_F(QuitTest, AQuitHeldForGoodIsEndedByTheWatchdogWithinTheAllowanceWithTheSignalsStatus)
{
    ApplicationProcess application(home(), {}, {"ZENTRIX_TEST_QUIT_HANGS=1"});
    ASSERT_TRUE(application.started());
    ASSERT_TRUE(application.act("waitfor camera\n")) << application.errors();
    const std::optional<ApplicationProcess::Ended> ended = application.terminate();
    ASSERT_TRUE(ended) << "the watchdog never ended the quit\n" << application.errors();
    EXPECT_LT(ended->seconds, ui::Application::quitAllowance) << application.errors();
    EXPECT_GE(ended->seconds, ui::Application::quitAllowance - ui::Application::quitEndReserve) << application.errors();
    EXPECT_EQ(ended->status, endedBySignal) << application.errors();
    EXPECT_NE(application.errors().find("the quit hangs for good"), std::string::npos) << application.errors();
    EXPECT_NE(application.errors().find(quitwatchdog::cutShortLine), std::string::npos) << application.errors();
}

}

#endif
