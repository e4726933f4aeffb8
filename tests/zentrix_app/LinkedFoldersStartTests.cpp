// Starts of the application, in a process of its own as a person runs it, over a home and a photo library in which
// one of the folders (or files) the application keeps is a symbolic link to a person's folder elsewhere, holding
// their files (or to another folder of the home), a file it appends to is a second name of a person's file, or a
// folder it writes movies in is swapped for such a link while it runs: nothing there is read into the application,
// written, moved, chmodded or removed, the link is told once in the log, and the rest of the application keeps
// working (a photo is shot and reaches the photo library, a movie being written there reaches it too).

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LinesHolding.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestImages.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>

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
// photo library with its index, additions and journal are all written. The test then waits for it in the library.
constexpr char shootAndAutoSave[] = "waitfor camera\n"
                                    "set AUTOSAVE true\n"
                                    "set TIMERKEY 0\n"
                                    "set SHOOTING_MODE 2\n"
                                    "tap captureButton\n"
                                    "waitfor run-ended\n";

// The same with live photos on: the capture screen takes its capture mode as it appears again, after Settings.
constexpr char shootLiveAndAutoSave[] = "waitfor camera\n"
                                        "set Key_IsLivePhotosOn true\n"
                                        "tap settingsButton\n"
                                        "waitfor view settings-table\n"
                                        "tap settings-done\n"
                                        "waitfor view captureButton\n"
                                        "set AUTOSAVE true\n"
                                        "set TIMERKEY 0\n"
                                        "set SHOOTING_MODE 2\n"
                                        "tap captureButton\n"
                                        "waitfor run-ended\n";

// Then a shot on the locked phone, handed to the application when the lock screen closes: the lock-screen content
// folder, its session folders and the import's list are written, and the shot comes into the store.
constexpr char shootOnTheLockScreen[] = "lockscreen open\n"
                                        "lockscreen waitfor camera\n"
                                        "lockscreen shutter\n"
                                        "lockscreen waitfor shots 1 600\n"
                                        "lockscreen waitfor run-ended 600\n"
                                        "lockscreen close\n"
                                        "waitfor photos 2 600\n";

// Then the run opened in the review and all of it shared through Save to Files and Mail. The review's one-time
// "Quick Save" hint is taken as seen: it could come up over the photos at any moment of their first showing.
constexpr char openTheReview[] = "set hasShownLongPressAlert true\n"
                                 "tap libraryButton\n"
                                 "waitfor view review-photos\n"
                                 "tap review-select-all\n";

// Then the run exported as a movie at 4K, which goes to the photo library: the movie is written in a staging folder
// of the temporary folder ("movie-…") until it is moved there.
constexpr char exportTheRun[] = "set hasShownLongPressAlert true\n"
                                "tap libraryButton\n"
                                "waitfor view review-photos\n"
                                "tap review-select-all\n"
                                "tap review-share\n"
                                "waitfor view activity.sheet\n"
                                "press Export as Video\n"
                                "waitfor view exportOptionsTable\n"
                                "tapcell exportOptionsTable 0\n"
                                "pick exportOptionsPicker 3\n"
                                "tap exportPickerDone\n"
                                "tap exportVideoButton\n";

// How the application meets the link.
enum class Meets {
    SetAside,   // its own folder or file: the link is renamed aside ("<name>.set-aside") and one of its own made
    Refused,    // not followed; left where it is
};

// What is put in the place of the application's folder or file.
enum class Put {
    Link,             // before the start: a symbolic link to the person's folder (or file)
    SecondName,       // before the start: a hard link, the file being a second name of the person's
    LinkBeforeThen,   // once the library has its photos: the application's folder (`link` is the folder
                      // holding it, `swapped` the start of its name) moved away, a link put in its place
    LinkDuringThen,   // the same while `then` goes on, as soon as the folder is there
};

struct Case {
    const char* name;
    const char* link;   // below the test's folder ("home/…" or "library/…"): a link to the person's folder
    Meets meets;
    std::string actions = std::string(shootAndAutoSave);   // besides the start, before the library holds `library`
    const char* linkToFile = nullptr;                      // the link names this file of the person's instead
    const char* toldAs = beneath::kLinkLeftAlone;          // the log's words after the link's path; none: at most one
                                                           // line names it (a start may just write the file anew)
    Put put = Put::Link;
    std::string then = {};   // once the library holds `library`
    int library = 1;         // photos in the library after `actions`
    const char* swapped = "";
    const char* inUse = nullptr;   // a file the swapped folder holds while the application writes there
    int libraryAfter = 0;          // photos in the library once `then` is done (0: not waited for)
    int liveMovies = 0;            // photos of the store with their live movie at the end
    // The link holds this path instead, relative to its folder: a folder of the application's home, never left.
    const char* linkedAs = nullptr;
};

// Waits for the photo library to hold `wanted` photos, as the application's report says. A save it gave up shows
// as an alert it waits for a person to answer ("Saving Failed", the library unavailable): the photos plainly cannot
// come then, and the wait fails at once, with the report, rather than at the hang limit; so it does when the
// application ends. Nothing (an empty message) once they are there.
std::string failureAwaitingLibrary(ApplicationProcess& application, int wanted)
{
    const double giveUpAt = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()
        + applicationWaitLimitHere();
    for (;;) {
        const std::optional<std::string> report = application.act("");
        if (!report)
            return "the application ended or gave no report";
        const size_t counted = report->rfind(" photos)");
        const size_t opened = report->rfind('(', counted);
        if (counted != std::string::npos && opened != std::string::npos
            && std::stoi(report->substr(opened + 1, counted - opened - 1)) >= wanted)
            return {};
        if (report->starts_with("alert: ") || report->find("\nalert: ") != std::string::npos)
            return "the photo library cannot come to " + std::to_string(wanted) + " photos: " + *report;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() > giveUpAt)
            return "the photo library did not come to " + std::to_string(wanted) + " photos: " + *report;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The application's folder in `parent` whose name starts with `prefix`, once there; none past the hang limit.
std::optional<fs::path> folderOnceThere(const fs::path& parent, const std::string& prefix)
{
    std::optional<fs::path> found;
    waitForFiles([&] {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(parent, error))
            if (const std::string name = entry.path().filename().string();
                entry.is_directory() && !entry.is_symlink() && !name.starts_with('.') && name.starts_with(prefix))
                found = entry.path();
        return found.has_value();
    });
    return found;
}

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
    fs::path link = home() / c.link;
    // What the link leads to: the person's folder or file, or a folder of the home's own.
    const fs::path target = c.linkedAs ? (link.parent_path() / c.linkedAs).lexically_normal()
        : c.linkToFile                 ? person() / c.linkToFile
                                       : person();
    const fs::path linkHolds = c.linkedAs ? fs::path(c.linkedAs) : target;
    if (c.linkedAs) {
        writeBytes(target / "notes.txt", "the application's notes");
        writeBytes(target / "0001/p.im", photo());
    }
    const fs::path compared = c.linkedAs ? target : person();
    if (c.put == Put::Link || c.put == Put::SecondName) {
        fs::create_directories(link.parent_path());
        c.put == Put::Link ? fs::create_symlink(linkHolds, link) : fs::create_hard_link(target, link);
    }
    const auto before = treeSnapshot(compared);
    // The application's folder, moved away by the person who puts the link in its place.
    auto swap = [&] {
        const std::optional<fs::path> folder = folderOnceThere(home() / c.link, c.swapped);
        ASSERT_TRUE(folder) << "no folder " << c.swapped << "… in " << c.link;
        if (c.inUse) {
            ASSERT_TRUE(waitForFiles([&] { return fs::exists(*folder / c.inUse); }));
        }
        link = *folder;
        std::error_code error;
        fs::rename(link, home() / "moved-away", error);
        ASSERT_FALSE(error) << link << " was gone before it could be moved: " << error.message();
        fs::create_symlink(target, link);
    };

    {
        ApplicationProcess application(home(), "iPhone16,1");
        ASSERT_TRUE(application.started());
        ASSERT_TRUE(application.act(c.actions)) << application.errors();
        const std::string saved = failureAwaitingLibrary(application, c.library);
        ASSERT_EQ(saved, "") << application.errors();
        if (c.put == Put::LinkBeforeThen)
            swap();
        if (c.put == Put::LinkDuringThen) {
            application.send(c.then);
            swap();
        } else {
            ASSERT_TRUE(application.act(c.then)) << application.errors();
        }
        if (c.libraryAfter > 0) {
            const std::string after = failureAwaitingLibrary(application, c.libraryAfter);
            ASSERT_EQ(after, "") << application.errors();
        }
        const std::string errors = application.errors();
        const bool setAside = c.meets == Meets::SetAside;
        if (c.toldAs) {
            EXPECT_EQ(
                linesHolding(errors, link.string() + (setAside && c.put != Put::SecondName ? " was a " : c.toldAs)), 1u)
                << errors;
        } else {
            EXPECT_LE(linesHolding(errors, link.string() + " "), 1u) << errors;
        }
        EXPECT_EQ(errors.find("Segmentation"), std::string::npos);
        application.endScript();
        ASSERT_TRUE(application.waitForEnd());
    }

    EXPECT_EQ(treeSnapshot(compared), before);
    int liveMovies = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home() / "home/Library/photos"))
        liveMovies += entry.path().filename() == "live.mov";
    EXPECT_EQ(liveMovies, c.liveMovies);
    if (c.put == Put::SecondName) {
        // The file the application goes on with is one of its own, of one name (or none, once it has no use for it).
        EXPECT_TRUE(!fs::exists(link) || fs::hard_link_count(link) == 1u);
    } else if (c.meets == Meets::SetAside) {
        EXPECT_TRUE(fs::is_symlink(link.string() + ".set-aside"));
        EXPECT_TRUE(fs::exists(fs::symlink_status(link)) && !fs::is_symlink(link));
    } else {
        // Left where it was, or set aside beside it by its reader as a damaged file is: never removed.
        size_t links = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(link.parent_path()))
            links += entry.is_symlink() && fs::read_symlink(entry.path()) == linkHolds;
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
        // A link that stays inside the home, to another of the application's folders, is no more followed.
        Case{"RunFolderToTheHomesOwn", "home/Library/photos/0001", Meets::Refused, shootAndAutoSave, nullptr,
             ": a link where a", Put::Link, "", 1, "", "../../Documents/kept"},
        Case{"LockScreenContent", "home/Library/SystemServices/LockedCameraCapture", Meets::SetAside, shootAndAutoSave,
             nullptr, beneath::kLinkLeftAlone, Put::Link, shootOnTheLockScreen},
        Case{"LockScreenSession", "home/Library/SystemServices/LockedCameraCapture/session-trip", Meets::Refused,
             shootAndAutoSave, nullptr, beneath::kLinkLeftAlone, Put::Link, shootOnTheLockScreen},
        Case{"LockScreenImportList", "home/Library/LockScreenImports.plist", Meets::SetAside, shootAndAutoSave,
             "notes.txt", beneath::kLinkLeftAlone, Put::Link, shootOnTheLockScreen},
        Case{"Files", "home/Files", Meets::Refused, shootAndAutoSave, nullptr, beneath::kLinkLeftAlone, Put::Link,
             std::string(openTheReview)
                 + "tap review-share\nwaitfor view activity.sheet\npress Save to Files\nwaitfor view alert.OK\n"
                   "press OK\nwaitfor view review-share\n"},
        Case{"Outbox", "home/Mail/Outbox", Meets::Refused, shootAndAutoSave, nullptr, beneath::kLinkLeftAlone,
             Put::Link,
             std::string(openTheReview)
                 + "tap review-share\nwaitfor view activity.sheet\npress Mail\nwaitfor mail\nmail send\n"
                   "waitfor view alert.OK\npress OK\nwaitfor view review-share\n"},
        Case{"Tmp", "home/tmp", Meets::SetAside}, Case{"Analytics", "home/Library/Analytics", Meets::Refused},
        Case{"Preferences", "home/Library/Preferences", Meets::SetAside},
        Case{"Settings", "home/Library/Preferences/com.Tessaro.zentrix.plist", Meets::Refused, shootAndAutoSave,
             "notes.txt"},
        Case{"Documents", "home/Documents", Meets::SetAside},
        Case{"LivePhotos", "home/Library/LivePhotos", Meets::SetAside, shootAndAutoSave, "notes.txt"},
        Case{"PendingAutoSave", "home/Library/PendingAutoSave.log", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LivePhotoMovies", "home/tmp/LivePhotoMovies", Meets::Refused, shootLiveAndAutoSave, nullptr,
             beneath::kLinkLeftAlone, Put::Link, "", 1, "", nullptr, 0, 1},
        Case{"LibraryIndex", "library/.library.plist", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LibraryAdditions", "library/.library-additions", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LibraryJournal", "library/.library-change.plist", Meets::Refused, shootAndAutoSave, "notes.txt"},
        Case{"LibraryLock", "library/.library.lock", Meets::SetAside, shootAndAutoSave, "notes.txt"},
        Case{"LibraryPhoto", "library/IMG_0001.JPG", Meets::Refused, shootAndAutoSave, "IMG_0001.JPG"},
        // The files the application appends to, each a second name of the person's notes: set aside, never grown.
        Case{"EventsSecondName", "home/Library/Analytics/events.jsonl", Meets::SetAside, shootAndAutoSave, "notes.txt",
             " was a file with a second name", Put::SecondName},
        Case{"PendingAutoSaveSecondName", "home/Library/PendingAutoSave.log", Meets::SetAside, shootAndAutoSave,
             "notes.txt", nullptr, Put::SecondName},
        Case{"LibraryAdditionsSecondName", "library/.library-additions", Meets::SetAside, shootAndAutoSave, "notes.txt",
             " has a second name", Put::SecondName},
        // The folders movies are written in, swapped for a link while the application runs: the live photos' (the
        // next live photo goes to a new one) and an export's staging folder (the movie being written there goes on
        // and reaches the library).
        Case{"LivePhotoMoviesSwapped", "home/tmp/LivePhotoMovies", Meets::Refused, shootLiveAndAutoSave, nullptr,
             " was moved or replaced meanwhile", Put::LinkBeforeThen, "tap captureButton\nwaitfor run-ended\n", 1, "",
             nullptr, 2, 2},
        Case{"ExportStagingSwapped", "home/tmp", Meets::Refused,
             "waitfor camera\nset AUTOSAVE true\nset TIMERKEY 0\nset SHOOTING_MODE 4\ntap captureButton\n"
             "waitfor run-ended\n",
             nullptr, " was moved or replaced meanwhile", Put::LinkDuringThen, exportTheRun, 10, "movie-", "tmp.mov",
             11}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
}
