/*
 * Checks the review screen's share sheet as served by an ExportShareSide, with simulated services
 * recording what each entry hands on, presents or saves. The fixture stores a run, opens the
 * review screen, attaches the side, selects photos and brings up the sheet. Tests then press
 * entries and follow the result: the video options panel, the built recorder, a finished alert, a
 * library movie, a mail composer, a document hand-off or a store sheet. Installed URL schemes
 * decide whether an entry hands on directly or first offers the application in the store. TearDown
 * clears the schemes and the recorded hand-offs and store loads so no test sees another's.
 */
#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/AlertController.h"
#include "tests/zentrix_core/ReviewScreenFixture.h"

namespace {

// Counts assets in the shared photo library; a finished video export raises it by one, and a
// cancelled one leaves it alone.
size_t libraryCount() { return photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(); }

// Collects the sheet's action titles in their shown order, so one vector comparison checks both
// which entries appear and their order.
std::vector<std::string> titlesOf(const ui::AlertController& sheet)
{
    std::vector<std::string> titles;
    for (const auto& action : sheet.actions())
        titles.push_back(action.title);
    return titles;
}

// Follows presentedViewController links to the frontmost controller; a null start gives null, and
// a controller presenting nothing is returned as it is.
ui::ViewController* topOf(ui::ViewController* shown)
{
    while (shown && shown->presentedViewController()) shown = shown->presentedViewController();
    return shown;
}

}

class ExportShareSideTest : public ReviewScreenTest {
protected:
    // Photos are stored before open() so the screen lists them, and the side is attached before
    // saveWarning(nullptr). After the half-second advance the share sheet is expected on top, as
    // the first test asserts.
    void openWithSelection(size_t photos, std::initializer_list<int> selected)
    {
        storeRun(photos);
        open();
        review->setShareSide(side);
        select(selected);
        review->saveWarning(nullptr);
        advance(0.5);
    }
    // The schemes and recorded hand-offs and store loads live in shared singletons, so they are
    // reset here before the base fixture tears down.
    void TearDown() override
    {
        ui::Application::shared().setInstalledSchemes({});
        DocumentInteractionController::clearRecordsForTesting();
        StoreProductSheet::clearRecordsForTesting();
        ReviewScreenTest::TearDown();
    }
    // Replaces a stored photo's picture by a plain one of that size, so each photo can be told apart.
    static void repaint(const PhotoItem& photo, int width, int height)
    {
        // The width written here is what the Instagram test reads back from the handed-on file to
        // tell which photo went out.
        const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(width, height)), 0.9).value();
        ASSERT_TRUE(files::writeAtomically(photo.photoFullPath(), jpeg).ok());
    }
    std::shared_ptr<SimulatedSocialNetwork> network = std::make_shared<SimulatedSocialNetwork>();
    // The side signs in through the simulated network kept in the fixture, so both live as long as
    // the test.
    std::shared_ptr<ExportShareSide> side = std::make_shared<ExportShareSide>(std::make_shared<SocialNetworkSignIn>(network));
};

// The sheet offers the application's own entries, "Save to Camera Roll" first; "Export as Video" opens the
// options panel over the screen for the selection, and the movie it makes ends in the photo library.
TEST_F(ExportShareSideTest, ExportAsVideoMakesAMovieOfTheSelection)
{
    openWithSelection(3, {0, 2});
    // The sheet must be the frontmost controller right after openWithSelection, without waiting
    // further.
    auto* sheet = dynamic_cast<ui::AlertController*>(topOf(presenter.get()));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(titlesOf(*sheet),
              (std::vector<std::string>{"Save to Camera Roll", "Export as Video", "Mail", "Facebook", "Instagram",
                                        "Instagram Video", "Share on Reelcast", "Open in Moviary!", "Open in Clipora",
                                        "Cancel"}));
    press("Export as Video");
    ASSERT_NE(side->panel(), nullptr);
    EXPECT_TRUE(side->optionsPanelVisible());
    // Opening the panel builds no recorder yet; saving the options does.
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder(), nullptr);
    side->panel()->saveVideoOptions();
    // The recorder holds two images, one for each of the selected photos 0 and 2.
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder()->images().size(), 2u);
    // The export runs asynchronously, so the test steps the clock until its alert appears.
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Video Export Finished");
    EXPECT_EQ(libraryCount(), 1u);
}

// The progress popup's Cancel reaches the export through the review screen.
TEST_F(ExportShareSideTest, PopupCancelThroughTheScreenStopsTheExport)
{
    openWithSelection(3, {0, 1, 2});
    press("Export as Video");
    side->panel()->saveVideoOptions();
    // Cancels through the review screen, not through the side itself.
    review->dismissExportPopup();
    // Two seconds in tenth-second steps give an unstopped export time to finish, so no alert and
    // no new library asset show it was stopped.
    for (int i = 0; i < 20; ++i) advance(0.1);
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(libraryCount(), 0u);
}

TEST_F(ExportShareSideTest, MailAttachesTheSelectedPhotos)
{
    openWithSelection(3, {1, 2});
    press("Mail");
    // The composer appears only after some clock steps, so the test waits for it before reading
    // its fields.
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<MailComposeViewController*>(topOf(presenter.get())) != nullptr; }));
    auto* sheet = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
    // One attachment per selected photo: photos 1 and 2 give two.
    EXPECT_EQ(sheet->composer().attachments().size(), 2u);
    EXPECT_EQ(sheet->composer().subject(), "Photos from Zentrix");
}

// Instagram gets only the first selected photo, as "image.igo" in the Library folder with its own type and
// caption; the next hand-off replaces the file.
TEST_F(ExportShareSideTest, InstagramGetsTheFirstPhotoAndTheNextReplacesIt)
{
    // With the scheme installed the entry hands the photo on instead of offering Instagram in the
    // store.
    ui::Application::shared().addInstalledScheme("instagram");
    auto run = storeRun(3);
    // Photos 0 and 1 get widths 32 and 80, so the width of the handed-on picture names the photo
    // that was sent.
    repaint(*run[0], 32, 24);
    repaint(*run[1], 80, 60);
    open();
    review->setShareSide(side);
    const std::filesystem::path handedOn = paths::library() / "image.igo";
    // Each round pairs a selection with the expected width: selecting 0, 1, 2 sends photo 0 (width
    // 32); selecting 1, 2 sends photo 1 (width 80).
    const std::vector<std::pair<std::vector<int>, int>> rounds{{{0, 1, 2}, 32}, {{1, 2}, 80}};
    for (const auto& [selected, width] : rounds) {
        // selectAllOrNone toggles, so one call, plus a second when the first left everything
        // selected, ends with nothing selected whatever the state was.
        review->selectAllOrNone();
        if (review->isAllSelected()) review->selectAllOrNone();
        for (int index : selected) review->picker()->setItemSelected(true, index);
        review->checkForSelectAllNone();
        review->saveWarning(nullptr);
        advance(0.5);
        press("Instagram");
        // The hand-off arrives asynchronously; the test waits for it before reading it.
        ASSERT_TRUE(runUntil([&] { return DocumentInteractionController::lastHandOff().has_value(); }));
        const auto handOff = DocumentInteractionController::lastHandOff().value();
        EXPECT_EQ(handOff.file, handedOn);
        EXPECT_EQ(handOff.uti, "com.instagram.photo");
        EXPECT_EQ(handOff.annotation.at("InstagramCaption").stringOr(""), "#zentrix");
        auto picture = Image::withContentsOfFile(handedOn);
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(int(picture->size().width), width);
        // Clearing the record makes the next round's wait see only its own hand-off; both rounds
        // write the same path, so the second read proves the file was replaced.
        DocumentInteractionController::clearRecordsForTesting();
    }
    EXPECT_EQ(defaults().integerForKey("Count2"), 4);
}

// An application that is not installed is offered in the store; "Cancel" does nothing, "Install" shows the
// store sheet, which its own Done closes.
TEST_F(ExportShareSideTest, MissingApplicationsAreOfferedInTheStore)
{
    // Each entry maps to the install alert's title and tag expected when its application is
    // missing.
    const struct {
        const char* entry;
        const char* title;
        int tag;
    } cases[] = {{"Instagram", "Install Instagram", 5},
                 {"Share on Reelcast", "Install Reelcast", 6},
                 {"Open in Moviary!", "Install Moviary", 4},
                 {"Open in Clipora", "Install Clipora", 3}};
    openWithSelection(2, {0, 1});
    for (const auto& each : cases) {
        SCOPED_TRACE(each.entry);
        // Pressing an entry closes the sheet, so it is brought up again before each press.
        review->saveWarning(nullptr);
        advance(0.5);
        press(each.entry);
        ASSERT_NE(visibleAlert(), nullptr);
        EXPECT_EQ(visibleAlert()->title(), each.title);
        EXPECT_EQ(visibleAlert()->tag(), each.tag);
        press("Cancel");
        // Cancel on the install alert leaves the navigation controller frontmost, with nothing
        // else presented.
        EXPECT_EQ(topOf(presenter.get()), navigation.get());
        review->saveWarning(nullptr);
        advance(0.5);
        press(each.entry);
        press("Install");
        auto* store = dynamic_cast<StoreProductViewController*>(topOf(presenter.get()));
        ASSERT_NE(store, nullptr);
        // The store sheet's own Done closes it; one more second lets the dismissal finish.
        store->sheet().done();
        advance(1);
        EXPECT_EQ(topOf(presenter.get()), navigation.get());
        EXPECT_EQ(side->panel() && side->optionsPanelVisible(), false);
    }
    // Each Install loads one identifier in the store sheet, four cases giving four.
    EXPECT_EQ(StoreProductSheet::loadedIdentifiers().size(), 4u);
}

// Moviary and Clipora, installed, open the options panel for a movie to hand on.
TEST_F(ExportShareSideTest, InstalledVideoApplicationsOpenTheOptionsPanel)
{
    ui::Application::shared().setInstalledSchemes({"moviaryvimeo", "clipora"});
    openWithSelection(3, {0, 1, 2});
    for (const char* entry : {"Open in Moviary!", "Open in Clipora"}) {
        SCOPED_TRACE(entry);
        press(entry);
        ASSERT_TRUE(side->optionsPanelVisible());
        // sharing() marks the options as made for handing a movie on, unlike a plain export.
        EXPECT_TRUE(side->panel()->expOptions()->sharing());
        // Cancelling the panel and reopening the sheet readies the next entry.
        side->panel()->cancelVideoOptions();
        review->saveWarning(nullptr);
        advance(0.5);
    }
}

// The video-sharing application takes a movie of twenty photos or more, made at once at 480 x 360 and 20 frames
// per second without the panel, and handed on as a movie.
TEST_F(ExportShareSideTest, VideoSharingApplicationNeedsTwentyPhotos)
{
    ui::Application::shared().addInstalledScheme("reelcast");
    storeRun(20);
    open();
    review->setShareSide(side);
    // Nineteen of twenty photos are selected, one short of the required count.
    for (int i = 0; i < 19; ++i) review->picker()->setItemSelected(true, i);
    review->checkForSelectAllNone();
    review->saveWarning(nullptr);
    advance(0.5);
    press("Share on Reelcast");
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->message(), "Please Select 20 Images\nto Save");
    // A refused request builds no export options.
    EXPECT_TRUE(side->panel() == nullptr || side->panel()->expOptions() == nullptr);
    press("Ok");

    // Adding photo 19 brings the selection to exactly twenty.
    select({19});
    review->saveWarning(nullptr);
    advance(0.5);
    press("Share on Reelcast");
    ASSERT_NE(side->panel(), nullptr);
    ASSERT_NE(side->panel()->expOptions(), nullptr);
    // The options are set directly and the panel stays hidden; the resolution and frame rate are
    // checked as the numbers the options store.
    EXPECT_FALSE(side->optionsPanelVisible());
    EXPECT_EQ(side->panel()->expOptions()->vidResolution(), 4);
    EXPECT_EQ(side->panel()->expOptions()->frameRate(), 5);
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder()->images().size(), 20u);
    // The finished movie is handed on asynchronously, typed as a QuickTime movie with a .mov file.
    ASSERT_TRUE(runUntil([&] { return DocumentInteractionController::lastHandOff().has_value(); }));
    EXPECT_EQ(DocumentInteractionController::lastHandOff()->uti, "com.apple.quicktime-movie");
    EXPECT_EQ(DocumentInteractionController::lastHandOff()->file.extension(), ".mov");
}

// A movie for Instagram is offered as the movie itself, with a movie's type.
TEST_F(ExportShareSideTest, InstagramVideoIsHandedOnAsAMovie)
{
    ui::Application::shared().addInstalledScheme("instagram");
    openWithSelection(3, {0, 1, 2});
    press("Instagram Video");
    ASSERT_NE(side->panel(), nullptr);
    EXPECT_FALSE(side->optionsPanelVisible());
    // After the first hand-off, one more second must bring no second one.
    ASSERT_TRUE(runUntil([&] { return DocumentInteractionController::handOffCount() > 0; }));
    advance(1);
    EXPECT_EQ(DocumentInteractionController::handOffCount(), 1);
    const auto handOff = DocumentInteractionController::lastHandOff().value();
    EXPECT_EQ(handOff.uti, "com.apple.quicktime-movie");
    // The handed-on file is the very movie the options wrote.
    EXPECT_EQ(handOff.file, side->panel()->expOptions()->movieURL());
    EXPECT_EQ(handOff.annotation.at("InstagramCaption").stringOr(""), "Clicked with Zentrix App");
}
