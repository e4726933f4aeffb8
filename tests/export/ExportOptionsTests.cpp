/*
 * Tests of ExportOptions, driven through a Screen delegate that logs each callback by name, a root
 * view controller in a key window as presenter, and the fixture's manual run loop. Each test
 * starts an export with setValues (resolution, frame rate, order) or saveForSharing, then steps
 * the clock until an alert, a handoff or a presented sheet appears. It then checks the logged call
 * order, the alert's title and message, and what the Library folder and photo library hold. Cases
 * cover sharing codes, photo order, failed writes and saves, unreadable photos, cancelling, a
 * second start while one runs, and mailing.
 */
#include "src/Classes/Export/ExportOptions.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "tests/export/ExportFixture.h"
#include "tests/export/Sharing/MailParsing.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace exportoptionstests {

namespace fs = std::filesystem;

namespace {

// Each callback appends its name and a space, so a test compares the whole sequence as one string;
// `handed` keeps the last movie path passed in.
class Screen : public ExportDelegate {
public:
    void addPopup() override { calls += "addPopup "; }
    void exportStarted() override { calls += "exportStarted "; }
    void hidePopup() override { calls += "hidePopup "; }
    void exportToOther(const fs::path& movie) override
    {
        calls += "exportToOther ";
        handed = movie;
    }
    void playExportedVideo(const fs::path& movie) override
    {
        calls += "play ";
        handed = movie;
    }
    void exportFinished() override { calls += "exportFinished "; }
    void exportOptionsClickedButtonAtIndx(int64_t index) override { calls += "clicked" + std::to_string(index) + " "; }
    std::string calls;
    fs::path handed;
};

// The last visible alert is taken as the one on top; nullptr when none is shown.
std::shared_ptr<ui::AlertPanelView> alertOnTop()
{
    auto alerts = ui::AlertPanelView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

}

class ExportOptionsTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // A key, visible window holds root, which options() sets as presenter for sheets such as
        // the mail composer.
        ui::Application::shared().resetForTesting();
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window goes before the fixture's teardown drains the run loop and drops the store.
        window.reset();
        ExportTest::TearDown();
    }
    std::shared_ptr<ExportOptions> options(const VideoRecorder::Photos& photos, int sharingOption = 0)
    {
        // Delegate and presenter are set right after creation, before any test starts the export.
        auto made = ExportOptions::initWithImages(photos, sharingOption);
        made->setDelegate(screen);
        made->setPresenter(root);
        return made;
    }
    bool alertShown()
    {
        // False once the fixture's hang limit passes without an alert.
        return runUntil([] { return alertOnTop() != nullptr; });
    }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
};

TEST_F(ExportOptionsTest, SharingOptionsSetTheirCodesAndStoredZoomIsKeptOnlyInRange)
{
    auto photos = addPhotos(1);
    auto shared = options(photos, 1);
    // Option 1 fixes resolution code 4, frame rate code 5 and sharing on.
    EXPECT_EQ(std::tuple(shared->vidResolution(), shared->frameRate(), shared->sharing()), std::tuple(4, 5, true));
    EXPECT_TRUE(options(photos, 0)->sharing() == false);
    // Stored zooms 2 and 3 are kept; 4 and -1 fall back to 0.
    for (auto [stored, kept] : {std::pair{2, 2}, {3, 3}, {4, 0}, {-1, 0}}) {
        UserDefaults::standardUserDefaults().setInteger(stored, "EXPORT_ZOOM");
        EXPECT_EQ(options(photos)->videoZoom(), kept) << stored;
    }
}

TEST_F(ExportOptionsTest, OrderReversesOrGivesNothing)
{
    auto photos = addPhotos(3);
    // Order 0 keeps the photos, 1 reverses them, and 7, an unknown order, gives the recorder no
    // photos at all.
    for (auto [order, expected] : {std::pair{0, photos},
                                   {1, VideoRecorder::Photos(photos.rbegin(), photos.rend())},
                                   {7, VideoRecorder::Photos{}}}) {
        auto made = options(photos);
        made->setValues(4, 3, order);
        EXPECT_EQ(made->videoRecorder()->images(), expected) << order;
        // Each export is cancelled so that the next pass's start is not ignored as a second start
        // while one runs.
        made->cancelAndDismiss();
    }
}

// An option-1 export ignores the stored options and hands the movie on without an alert.
TEST_F(ExportOptionsTest, SharingExportHandsTheMovieOn)
{
    // Stored resolution 2 is set to show that option 1 overrides it with code 4.
    UserDefaults::standardUserDefaults().setInteger(2, "EXPORT_RES");
    auto made = options(addPhotos(2), 1);
    made->saveForSharing();
    EXPECT_EQ(made->videoRecorder()->vidResolution(), 4);
    EXPECT_EQ(made->videoRecorder()->frameRate(), 5);
    ASSERT_TRUE(runUntil([&] { return !screen->handed.empty(); }));
    // The full order: the click is reported as button 1, then the popup, the start, the hiding and
    // the handoff.
    EXPECT_EQ(screen->calls, "clicked1 addPopup exportStarted hidePopup exportToOther ");
    // Code 4 gives frames 480 by 360.
    EXPECT_EQ(exportfixture::probe(screen->handed, "stream=width,height"), "480,360\n");
    EXPECT_EQ(alertOnTop(), nullptr);
}

TEST_F(ExportOptionsTest, FinishedAndInterruptedAlertsLeadToTheDelegate)
{
    struct Case {
        bool fails;
        int button;
        std::string title, lastCall;
    };
    // Button 1 of the finished alert ends with exportFinished and button 0 plays the movie; an
    // export of no photos fails, and its button 0 ends it.
    const Case cases[] = {
        {false, 1, "Video Export Finished", "exportFinished "},
        {false, 0, "Video Export Finished", "play "},
        {true, 0, "Export Interrupted", "exportFinished "},
    };
    for (const Case& c : cases) {
        // A fresh Screen per case so the call log starts empty.
        screen = std::make_shared<Screen>();
        auto made = options(c.fails ? VideoRecorder::Photos{} : addPhotos(1));
        made->setValues(4, 3, 0);
        ASSERT_TRUE(alertShown());
        auto alert = alertOnTop();
        EXPECT_EQ(alert->title(), c.title);
        alert->dismissWithClickedButtonIndex(c.button, false);
        // The dismissal's queued work is drained from the run loop before the log is read.
        dispatch::RunLoop::main().drain();
        EXPECT_TRUE(screen->calls.ends_with("hidePopup " + c.lastCall)) << screen->calls;
        if (c.lastCall == "play ") {
            EXPECT_EQ(screen->handed, made->movieURL());
        }
    }
}

// A movie that cannot be made or kept says why: on a disk too full to write it, and when the photo library refuses
// it for want of space or for another reason; none of them leaves a movie in the Library folder, however often
// the person tries again.
TEST_F(ExportOptionsTest, AFailedMovieSaysItsCauseAndLeavesNoFile)
{
    struct Case {
        const char* what;
        int libraryError;   // 0: the movie file itself cannot be written
        const char* says;
    };
    const Case cases[] = {
        {"the movie's own file", 0, "not enough space"},
        {"the library out of space", ENOSPC, "not enough space"},
        {"the library refusing it", EIO, "camera roll did not take the video"},
    };
    const VideoRecorder::Photos photos = addPhotos(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The library's write check lets every .plist through and, for a nonzero code, fails each
        // other write with that errno; code 0 leaves the library able to save.
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting(
            [code = c.libraryError](const fs::path& to) -> Result<void> {
                if (to.extension() == ".plist" || code == 0)
                    return {};
                return makeError("cannot write", code);
            });
        // Two attempts show that trying again also ends in an alert and leaves no movie behind.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto made = options(photos);
            {
                // For the movie's own file, a 1024-byte size limit holds only while the export
                // runs up to its alert, so the dismissal and the next attempt are not limited.
                std::optional<FileSizeLimit> disk;
                if (c.libraryError == 0)
                    disk.emplace(1024);
                made->setValues(4, 3, 0);
                ASSERT_TRUE(alertShown());
            }
            auto alert = alertOnTop();
            EXPECT_EQ(alert->title(), "Export Interrupted");
            EXPECT_NE(alert->message().find(c.says), std::string::npos) << alert->message();
            alert->dismissWithClickedButtonIndex(0, false);
            dispatch::RunLoop::main().drain();
            EXPECT_TRUE(moviesInLibraryFolder().empty());
        }
    }
    // The check is cleared before asserting that no asset reached the library.
    photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
    EXPECT_TRUE(photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().empty());
}

// Photos that cannot be read are counted in the alert that ends the export, saved or handed on; a movie of none
// is interrupted with that reason, and the person is not asked to try again, which cannot help.
TEST_F(ExportOptionsTest, PhotosThatCannotBeReadAreCountedWhereTheExportEnds)
{
    struct Case {
        const char* what;
        int sharingOption;
        size_t unreadable;
        const char* title;
        const char* says;
    };
    const Case cases[] = {
        {"saved", 0, 1, "Video Export Finished",
         "Your photos have been\nexported as a video and saved\nto your camera roll.\n1 of 3 photos could not be "
         "read."},
        {"handed on", 1, 1, "Video Export Finished", "1 of 3 photos could not be read."},
        {"none readable", 0, 3, "Export Interrupted",
         "Video export was interrupted: none of the photos could be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = std::make_shared<Screen>();
        const VideoRecorder::Photos photos = addPhotos(3);
        // Removing a photo's full-size file makes it unreadable; the first `unreadable` photos
        // lose theirs, 1 of 3 or all 3.
        for (size_t i = 0; i < c.unreadable; ++i)
            fs::remove(photos[i]->photoFullPath());
        auto made = options(photos, c.sharingOption);
        // Option 0 saves through setValues; option 1 hands the movie on through saveForSharing,
        // the only path that should log exportToOther.
        if (c.sharingOption == 0)
            made->setValues(4, 3, 0);
        else
            made->saveForSharing();
        ASSERT_TRUE(alertShown());
        EXPECT_EQ(alertOnTop()->title(), c.title);
        EXPECT_EQ(alertOnTop()->message(), c.says);
        EXPECT_EQ(screen->calls.find("exportToOther") != std::string::npos, c.sharingOption == 1) << screen->calls;
        alertOnTop()->dismissWithClickedButtonIndex(0, false);
        dispatch::RunLoop::main().drain();
    }
}

// Cancel before the first frame stops the export: no alert, nothing saved.
TEST_F(ExportOptionsTest, CancelBeforeTheFirstFrameStopsTheExport)
{
    auto made = options(addPhotos(2));
    made->setValues(4, 3, 0);
    made->cancelAndDismiss();
    // Thirty steps of 0.1 s, each followed by a 0.02 s run of the loop with a condition that never
    // holds, give queued work three seconds of clock to show itself.
    for (int i = 0; i < 30; ++i) {
        dispatch::RunLoop::main().advance(0.1);
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.02);
    }
    EXPECT_EQ(alertOnTop(), nullptr);
    EXPECT_TRUE(screen->calls.starts_with("hidePopup")) << screen->calls;
    EXPECT_EQ(libraryAssets(), 0u);
    EXPECT_TRUE(moviesInLibraryFolder().empty());
}

// One export at a time: a second start while one runs changes nothing (not its options, not its writer), so
// Cancel stops the only export there is; once it has ended, the next start runs.
TEST_F(ExportOptionsTest, ASecondStartWhileOneRunsChangesNothingAndCancelStopsIt)
{
    auto made = options(addPhotos(3));
    made->setValues(4, 3, 0);
    const auto first = made->videoRecorder();
    // A second setValues with other codes, and a saveForSharing, arrive while the first export
    // runs.
    made->setValues(1, 0, 1);
    made->saveForSharing();
    EXPECT_EQ(made->videoRecorder(), first);
    EXPECT_EQ(std::tuple(made->vidResolution(), made->frameRate(), made->picSequence()), std::tuple(4, 3, 0));
    EXPECT_TRUE(made->isExporting());
    made->cancelAndDismiss();
    // Cancel ends the export at once, before the clock moves.
    EXPECT_FALSE(made->isExporting());
    for (int i = 0; i < 30; ++i) {
        dispatch::RunLoop::main().advance(0.1);
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.02);
    }
    EXPECT_EQ(alertOnTop(), nullptr);
    EXPECT_TRUE(moviesInLibraryFolder().empty());

    // Once the first export is cancelled, a new start makes a new recorder and runs to its
    // finished alert with one movie.
    made->setValues(4, 3, 0);
    EXPECT_NE(made->videoRecorder(), first);
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(alertOnTop()->title(), "Video Export Finished");
    EXPECT_FALSE(made->isExporting());
    EXPECT_EQ(moviesInLibraryFolder().size(), 1u);
}

// The movie is mailed as a QuickTime file under a name with its extension, and the mail parses back.
TEST_F(ExportOptionsTest, MovieMailIsAQuickTimeAttachment)
{
    auto made = options(addPhotos(2), 1);
    // With email set, the option-1 export ends in a mail sheet presented on root, after
    // exportToOther is logged.
    made->setForEmail(true);
    made->saveForSharing();
    ASSERT_TRUE(runUntil([&] { return root->presentedViewController() != nullptr; }));
    EXPECT_TRUE(screen->calls.ends_with("exportToOther ")) << screen->calls;
    auto* sheet = dynamic_cast<MailComposeViewController*>(root->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // Sending writes the mail to a file, which is parsed back to check the subject and the one
    // attachment, whose size must match the movie file.
    sheet->composer().send();
    const ParsedMail mail = parseMail(sheet->composer().writtenFile());
    EXPECT_EQ(mail.subject, "Video from Zentrix");
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_EQ(mail.attachments[0].mimeType, "video/quicktime");
    EXPECT_EQ(mail.attachments[0].fileName, "Video.mov");
    EXPECT_EQ(mail.attachments[0].data.size(), fs::file_size(made->movieURL()));
}

}
