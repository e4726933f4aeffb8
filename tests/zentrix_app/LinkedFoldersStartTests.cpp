// Starts of the application, in a process of its own as a person runs it, over a home and a photo library in which
// one of the folders (or files) the application keeps is a symbolic link to a person's folder elsewhere, holding
// their files: nothing there is read into the application, written, moved, chmodded or removed, the link is told
// once in the log, and the rest of the application keeps working (a photo is shot and reaches the photo library).

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "tests/support/LinesHolding.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestImages.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace linkedfoldersstarttests {

namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(files::writeAtomically(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

std::string photo()
{
    Result<plist::Data> jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9);
    EXPECT_TRUE(jpeg.ok());
    return jpeg.ok() ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

// A single photo with auto-save on: the store, the pending auto-save list, the live-photo movies' folder and the
// photo library with its index, additions and journal are all written.
constexpr char shootAndAutoSave[] = "waitfor camera\n"
                                    "set AUTOSAVE true\n"
                                    "set TIMERKEY 0\n"
                                    "set SHOOTING_MODE 2\n"
                                    "tap captureButton\n"
                                    "waitfor run-ended\n"
                                    "waitfor library 1\n";

// Then a shot on the locked phone, handed to the application when the lock screen closes: the lock-screen content
// folder, its session folders and the import's list are written, and the shot comes into the store.
constexpr char shootOnTheLockScreen[] = "lockscreen open\n"
                                        "lockscreen waitfor camera\n"
                                        "lockscreen shutter\n"
                                        "lockscreen waitfor shots 1 600\n"
                                        "lockscreen waitfor run-ended 600\n"
                                        "lockscreen close\n"
                                        "waitfor photos 2 600\n";

// Then the run opened in the review and all of it shared through Save to Files and Mail.
constexpr char openTheReview[] = "tap libraryButton\n"
                                 "waitfor view review-photos\n"
                                 "tap review-select-all\n";

// How the application meets the link.
enum class Meets {
    SetAside,   // its own folder: the link is renamed aside ("<name>.set-aside") and a folder of its own made
    Refused,    // not followed; left where it is
};

struct Case {
    const char* name;
    const char* link;   // below the test's folder ("home/…" or "library/…"): a link to the person's folder
    Meets meets;
    std::string actions = std::string(shootAndAutoSave);   // besides the start
    const char* linkToFile = nullptr;                      // the link names this file of the person's instead
    const char* toldAs = beneath::kLinkLeftAlone;          // the log's words after the link's path
};

}

class LinkedFoldersStartTest : public TempHome, public testing::WithParamInterface<Case> {
protected:
    fs::path person() const { return home() / "person"; }
};

TEST_P(LinkedFoldersStartTest, NothingOutsideIsTouchedAndTheLinkIsToldOnce)
{
    const Case& c = GetParam();
    // The person's folder: notes, a photo's tree as the store lays it out, a lock-screen shot's, and a hidden file
    // named as a save to Files cut short names its own.
    writeBytes(person() / "notes.txt", "a person's notes");
    writeBytes(person() / "0001/0001/notes.txt", "more notes");
    writeBytes(person() / "0001/0001/p.im", photo());
    writeBytes(person() / "trip/0001/p.im", photo());
    writeBytes(person() / ".Photo 1.jpeg.tmp-abcdef", "half a photo of theirs");
    writeBytes(person() / "IMG_0001.JPG", photo());
    ::chmod(person().c_str(), 0755);
    const fs::path link = home() / c.link;
    fs::create_directories(link.parent_path());
    const fs::path target = c.linkToFile ? person() / c.linkToFile : person();
    fs::create_symlink(target, link);
    const auto before = treeSnapshot(person());

    {
        ApplicationProcess application(home(), "iPhone16,1");
        ASSERT_TRUE(application.started());
        const std::optional<std::string> report = application.act(c.actions);
        ASSERT_TRUE(report) << application.errors();
        const std::string errors = application.errors();
        EXPECT_EQ(linesHolding(errors, link.string() + (c.meets == Meets::SetAside ? " was a " : c.toldAs)), 1u)
            << errors;
        EXPECT_EQ(errors.find("Segmentation"), std::string::npos);
        application.endScript();
        ASSERT_TRUE(application.waitForEnd());
    }

    EXPECT_EQ(treeSnapshot(person()), before);
    if (c.meets == Meets::SetAside) {
        EXPECT_TRUE(fs::is_symlink(link.string() + ".set-aside"));
        EXPECT_TRUE(fs::exists(fs::symlink_status(link)) && !fs::is_symlink(link));
    } else {
        // Left where it was, or set aside beside it by its reader as a damaged file is: never removed.
        size_t links = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(link.parent_path()))
            links += entry.is_symlink() && fs::read_symlink(entry.path()) == target;
        EXPECT_EQ(links, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFolder, LinkedFoldersStartTest,
    testing::Values(
        Case{"Store", "home/Library/photos", Meets::SetAside}, Case{"Home", "home/Library", Meets::SetAside},
        Case{"RunFolder", "home/Library/photos/0001", Meets::Refused, shootAndAutoSave, nullptr, ": a link where a"},
        Case{"PhotoFolder", "home/Library/photos/0007/0001", Meets::Refused, shootAndAutoSave, nullptr,
             ": a link where a"},
        Case{"LockScreenContent", "home/Library/SystemServices/LockedCameraCapture", Meets::SetAside,
             std::string(shootAndAutoSave) + shootOnTheLockScreen},
        Case{"LockScreenSession", "home/Library/SystemServices/LockedCameraCapture/session-trip", Meets::Refused,
             std::string(shootAndAutoSave) + shootOnTheLockScreen},
        Case{"LockScreenImportList", "home/Library/LockScreenImports.plist", Meets::SetAside,
             std::string(shootAndAutoSave) + shootOnTheLockScreen, "notes.txt"},
        Case{"Files", "home/Files", Meets::Refused,
             std::string(shootAndAutoSave) + openTheReview
                 + "tap review-share\nwaitfor view activity.sheet\npress Save to Files\nwaitfor view alert.OK\n"
                   "press OK\nwaitfor view review-share\n"},
        Case{"Outbox", "home/Mail/Outbox", Meets::Refused,
             std::string(shootAndAutoSave) + openTheReview
                 + "tap review-share\nwaitfor view activity.sheet\npress Mail\nwaitfor mail\nmail send\n"
                   "waitfor view alert.OK\npress OK\nwaitfor view review-share\n"},
        Case{"Tmp", "home/tmp", Meets::SetAside}, Case{"Analytics", "home/Library/Analytics", Meets::Refused},
        Case{"Preferences", "home/Library/Preferences", Meets::SetAside},
        Case{"Settings", "home/Library/Preferences/com.Tessaro.zentrix.plist", Meets::Refused, shootAndAutoSave,
             "notes.txt"},
        Case{"Documents", "home/Documents", Meets::SetAside},
        Case{"PendingAutoSave", "home/Library/PendingAutoSave.log", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LivePhotoMovies", "home/tmp/LivePhotoMovies", Meets::Refused,
             std::string("set Key_IsLivePhotosOn true\n") + shootAndAutoSave},
        Case{"LibraryIndex", "library/.library.plist", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LibraryAdditions", "library/.library-additions", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LibraryJournal", "library/.library-change.plist", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LibraryPhoto", "library/IMG_0001.JPG", Meets::Refused, shootAndAutoSave, "IMG_0001.JPG"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
}
