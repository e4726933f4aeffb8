// A second copy of the application started on the home a first copy runs on, each in a process of its own as a person
// starts them: one home, one application. The second says which process holds the home and ends at once, having
// touched nothing there; the first loses nothing, whatever it was doing (a burst, a Turbo take); once the first has
// ended, killed too, the home is the next start's.

#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace secondcopystarttests {

namespace {

namespace fs = std::filesystem;

class SecondCopyStartTest : public TempHome {
protected:
    fs::path applicationHome() const { return home() / "home"; }

    // Starts a second copy with an empty script on the home `first` holds and waits for its end: refused, with
    // status 1 and a message naming the first's process (a copy let in would start, clear and end with status 0).
    void expectRefused(const ApplicationProcess& first)
    {
        ApplicationProcess second(home());
        ASSERT_TRUE(second.started());
        second.endScript();
        const std::optional<ApplicationProcess::Ended> ended = second.waitForEnd();
        ASSERT_TRUE(ended) << "the second copy never ended: " << second.errors();
        EXPECT_EQ(ended->status, 1) << second.errors();
        const std::string refusal = "the home " + applicationHome().string()
            + " is in use by another copy of the application, process " + std::to_string(first.pid())
            + ": this copy ends without touching it";
        EXPECT_NE(second.errors().find(refusal), std::string::npos) << second.errors();
    }
};

}

// Started on a home in use, the second copy writes, moves or removes nothing of the home or the photo library: not
// the settings, nor what a write cut short left (which a start clears). Once the first is killed, the next start runs
// there and clears that.
TEST_F(SecondCopyStartTest, ACopyStartedOnAHomeInUseSaysWhoHoldsItAndTouchesNothing)
{
    const fs::path leftover = applicationHome() / "Library/.ledger.plist.tmp-Ab12Cd";
    {
        ApplicationProcess first(home());
        ASSERT_TRUE(first.act("waitfor camera\nset PHOTOS_LIMIT 2999\n")) << first.errors();
        testfiles::write(leftover, "cut short");
        // A link where the first copy's documents folder was: a start would set it aside.
        fs::create_directories(applicationHome() / "Documents");
        fs::rename(applicationHome() / "Documents", applicationHome() / "Documents elsewhere");
        fs::create_directory_symlink("Documents elsewhere", applicationHome() / "Documents");
        const auto homeBefore = treeSnapshot(applicationHome());
        const auto libraryBefore = treeSnapshot(home() / "library");

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            ASSERT_NO_FATAL_FAILURE(expectRefused(first));
        }
        EXPECT_EQ(treeSnapshot(applicationHome()), homeBefore);
        EXPECT_EQ(treeSnapshot(home() / "library"), libraryBefore);
        ASSERT_TRUE(first.act("waitfor camera\n")) << "the first copy no longer runs: " << first.errors();
    }

    ApplicationProcess next(home());
    ASSERT_TRUE(next.act("waitfor camera\n")) << next.errors();
    EXPECT_FALSE(fs::exists(leftover));
}

// The first copy shoots a burst, then records a Turbo take, while a second is started again and again (the take's
// first moments among them, when its movie holds no frame yet): every photo shot is stored and the take is whole.
TEST_F(SecondCopyStartTest, NoPhotoOrTakeOfTheFirstCopyIsLostToTheSecondsStarts)
{
    ApplicationProcess first(home());
    ASSERT_TRUE(first.act("set AUTOSAVE false\nset TIMERKEY 0\nset SHOOTING_MODE 0\nset DELAY_STRING 1/4 seconds\n"
                          "waitfor camera\ntap captureButton\n"))
        << first.errors();
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(expectRefused(first));
    }
    const std::optional<std::string> burst = first.act("tap captureButton\nwaitfor run-ended\n");
    ASSERT_TRUE(burst) << first.errors();
    const int64_t stored = numberAfter(*burst, "photo store: [^\n]* \\(");
    EXPECT_GT(stored, 0) << *burst;
    int64_t onDisk = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(applicationHome() / "Library/photos"))
        onDisk += entry.path().filename() == "p.im";
    EXPECT_EQ(onDisk, stored);

    ASSERT_TRUE(
        first.act("set Key_IsTurboModeOn true\nwaitfor camera\ntap captureButton\nwaitfor turbo-frames 1 600\n"))
        << first.errors();
    ASSERT_NO_FATAL_FAILURE(expectRefused(first));
    const std::optional<std::string> take =
        first.act("waitfor turbo-frames 30 600\ntap captureButton\nwaitfor turbo-recorded 600\n");
    ASSERT_TRUE(take) << first.errors();
    EXPECT_EQ(take->find("alert:"), std::string::npos) << *take;

    const std::string errors = first.errors();
    for (const char* loss : {"not stored", "lost", "removed", "Storage Error"})
        EXPECT_EQ(errors.find(loss), std::string::npos) << loss << " in:\n" << errors;
}

}
