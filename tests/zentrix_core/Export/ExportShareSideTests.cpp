#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/services/ActivityViewController.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/ShareExtensions.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/services/SystemActivities.h"
#include "src/Classes/AppDelegate/ProgressPopups.h"
#include "src/Classes/Controls/ScreenPopup.h"
#include "src/Classes/CustomActivity/ActivityViewCustomActivity.h"
#include "src/Classes/CustomActivity/SaveToRollCustomActivity.h"
#include "src/Classes/Export/ExportPlayerViewController.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ViewOnScreen.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"

namespace exportsharesidetests {

namespace {

size_t libraryCount() { return photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(); }

ui::ViewController* topOf(ui::ViewController* shown)
{
    while (shown && shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown;
}

// The application's one progress popup, kept and moved from host to host as the application delegate does.
class Popups : public ProgressPopups {
public:
    void addPopup(bool, const std::string& title, const std::string& message, ui::View& hostView) override
    {
        removePopup();
        if (!m_popup)
            m_popup = std::make_shared<ScreenPopup>();
        m_popup->lblTitle().setText(title);
        m_popup->lblMessage().setText(message);
        m_popup->view().setCenter(hostView.bounds().center());
        hostView.addSubview(m_popup->viewPointer());
        m_texts.push_back(title + "|" + message);
        if (!m_popup->btnCancel().isHidden())
            m_withCancel.push_back(title + "|" + message);
    }
    void removePopup() override
    {
        if (m_popup && m_popup->isViewLoaded())
            m_popup->view().removeFromSuperview();
    }
    const std::shared_ptr<ScreenPopup>& objScreenPopup() const override { return m_popup; }

    bool shown() const { return m_popup && m_popup->isViewLoaded() && m_popup->view().window(); }
    // Title and message as the popup shows them, empty when it is not up.
    std::string text() const
    {
        return shown() ? m_popup->lblTitle().text() + "|" + m_popup->lblMessage().text() : std::string();
    }
    bool cancelReachable() const
    {
        return shown() && !m_popup->btnCancel().isHidden() && ui::EventInjector::reaches(m_popup->btnCancel());
    }

    // Every title and message shown, in order: a job may come and go between two looks at the screen.
    const std::vector<std::string>& texts() const { return m_texts; }
    // The popups that came up with a Cancel already showing: one left from the job before.
    const std::vector<std::string>& cameUpWithCancel() const { return m_withCancel; }

private:
    std::shared_ptr<ScreenPopup> m_popup;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_withCancel;
};

// Every view of these identifiers that shows lies inside the window, as a finger and an eye can reach it.
void expectOnScreen(const ui::Window& window, std::initializer_list<const char*> identifiers)
{
    for (const char* identifier : identifiers) {
        ui::View* view = ui::EventInjector::findView(identifier);
        ASSERT_NE(view, nullptr) << identifier;
        const Rect shown = view->convertRectTo(view->bounds(), nullptr);
        const Rect area = window.bounds();
        EXPECT_TRUE(shown.x() >= 0 && shown.y() >= 0 && shown.maxX() <= area.width() && shown.maxY() <= area.height())
            << identifier << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << " in " << area.width() << "x" << area.height();
    }
}

}

class ExportShareSideTest : public ReviewScreenTest {
protected:
    void SetUp() override
    {
        ReviewScreenTest::SetUp();
        // The records are the process's: a case of another suite in this shard may have left some.
        DocumentInteractionController::clearRecordsForTesting();
        StoreProductSheet::clearRecordsForTesting();
    }
    void openWithSelection(size_t photos, std::initializer_list<int> selected)
    {
        storeRun(photos);
        open();
        review->setShareSide(side);
        select(selected);
        review->saveWarning(nullptr);
        advance(0.5);
    }
    // The photo browser opened on the selection, and its Save's "All": the share sheet over the browser.
    void openBrowsersSaveSheet()
    {
        review->previewPhotos();
        advance(1);
        auto browser = review->photoBrowser();
        ASSERT_EQ(navigation->topViewController(), browser.get());
        browser->showSaveWarning();
        press("All");
        ASSERT_NE(sheet(), nullptr);
    }
    // Chooses the share-sheet entry on a disk too full for its file and waits for what the person is told.
    void pressOnAFullDisk(const std::string& entry)
    {
        FileSizeLimit disk(256);
        press(entry);
        ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    }
    void TearDown() override
    {
        ui::Application::shared().setInstalledSchemes({});
        shareextensions::removeAllForTesting();
        DocumentInteractionController::clearRecordsForTesting();
        StoreProductSheet::clearRecordsForTesting();
        ReviewScreenTest::TearDown();
    }
    // Replaces a stored photo's picture by a plain one of that size, so each photo can be told apart.
    static void repaint(const PhotoItem& photo, int width, int height)
    {
        const plist::Data jpeg =
            imageJPEGRepresentation(Image(testimages::photoLikeBitmap(width, height)), 0.9).value();
        ASSERT_TRUE(files::writeAtomically(photo.photoFullPath(), jpeg).ok());
    }
    ActivityViewController* sheet() const { return dynamic_cast<ActivityViewController*>(topOf(presenter.get())); }
    // Nothing the screen still runs could bring a state: no sheet up, no job of the screen's and no export running,
    // or an alert waiting for the person.
    bool settled() const
    {
        return visibleAlert() || (!sheet() && !review->jobRunning() && !(side->panel() && side->panel()->exporting()));
    }
    using ReviewScreenTest::runUntilOrSettled;
    bool runUntilOrSettled(const std::function<bool()>& done)
    {
        return runUntilOrSettled(done, [this] { return settled(); });
    }
    // A button of the export menu, as the menu's nib wires it.
    void tapMenu(int tag)
    {
        side->adjustCoordinates();
        side->exportMenu()->button(tag)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        advance(0.5);
    }
    std::shared_ptr<SimulatedSocialNetwork> network = std::make_shared<SimulatedSocialNetwork>();
    std::shared_ptr<ExportShareSide> side =
        std::make_shared<ExportShareSide>(std::make_shared<SocialNetworkSignIn>(network));
};

// The sheet offers the system's mail and save to files, the services as installed applications' extensions, and
// the application's own two, "Save to Camera Roll" first, never the excluded system activities; it carries one item
// per selected photo. "Export as Video" opens the options panel over the screen for the selection, and the movie
// it makes ends in the photo library.
TEST_F(ExportShareSideTest, ExportAsVideoMakesAMovieOfTheSelection)
{
    openWithSelection(3, {0, 2});
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(
        sheet()->offeredTitles(),
        (std::vector<std::string>{"Mail", "Facebook", "Save to Camera Roll", "Export as Video", "Save to Files"}));
    EXPECT_EQ(sheet()->activityItems().size(), 2u);
    EXPECT_EQ(sheet()->excludedActivityTypes(), ExportShareSide::excludedActivityTypes());
    EXPECT_EQ(sheet()->popoverPresentationController(), nullptr);
    press("Export as Video");
    ASSERT_NE(side->panel(), nullptr);
    EXPECT_TRUE(side->optionsPanelVisible());
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder(), nullptr);
    EXPECT_TRUE(side->activityItems().empty());
    side->panel()->saveVideoOptions();
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder()->images().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Video Export Finished");
    EXPECT_EQ(libraryCount(), 1u);
    // Back to the screen, it shows its busy overlay while it restores itself two seconds later.
    press("BACK");
    EXPECT_FALSE(review->animatorView().isHidden());
    advance(2.1);
    EXPECT_TRUE(review->animatorView().isHidden());
    EXPECT_TRUE(side->panel()->isHidden());
}

// The progress popup's Cancel reaches the export through the review screen.
TEST_F(ExportShareSideTest, PopupCancelThroughTheScreenStopsTheExport)
{
    openWithSelection(3, {0, 1, 2});
    press("Export as Video");
    side->panel()->saveVideoOptions();
    review->dismissExportPopup();
    for (int i = 0; i < 20; ++i)
        advance(0.1);
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(libraryCount(), 0u);
}

// The sheet's Mail is the system's, with the share items; the menu's Mail is the application's own.
TEST_F(ExportShareSideTest, MailAttachesTheSelectedPhotos)
{
    openWithSelection(3, {1, 2});
    press("Mail");
    auto* composer = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->composer().attachments().size(), 2u);
    composer->composer().cancel();
    advance(1);
    ASSERT_EQ(topOf(presenter.get()), navigation.get());

    tapMenu(ExportMenu::mailTag);
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<MailComposeViewController*>(topOf(presenter.get())) != nullptr; }));
    composer = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
    EXPECT_EQ(composer->composer().attachments().size(), 2u);
    EXPECT_EQ(composer->composer().subject(), "Photos from Zentrix");
}

// "Save to Camera Roll" closes the sheet at once and asks the review screen's own question.
TEST_F(ExportShareSideTest, SaveToCameraRollClosesTheSheetForTheScreensQuestion)
{
    LogCapture log;
    openWithSelection(3, {0, 1});
    press("Save to Camera Roll");
    EXPECT_EQ(topOf(presenter.get()), navigation.get());
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Save Images To Roll");
    press("YES");
    ASSERT_TRUE(runUntil([&] { return libraryCount() == 2; }));
    for (const char* line :
         {"SaveToRollCustomActivity canPerformWithActivityItems", "SaveToRollCustomActivity prepareWithActivityItems",
          "SaveToRollCustomActivity activityViewController"})
        EXPECT_TRUE(log.containsPart(line)) << line;
}

// Instagram gets only the first selected photo, as "image.igo" in the Library folder with its own type and
// caption; the next hand-off replaces the file.
TEST_F(ExportShareSideTest, InstagramGetsTheFirstPhotoAndTheNextReplacesIt)
{
    ui::Application::shared().addInstalledScheme("instagram");
    auto run = storeRun(3);
    repaint(*run[0], 32, 24);
    repaint(*run[1], 80, 60);
    open();
    review->setShareSide(side);
    const std::filesystem::path handedOn = paths::library() / "image.igo";
    const std::vector<std::pair<std::vector<int>, int>> rounds{{{0, 1, 2}, 32}, {{1, 2}, 80}};
    for (const auto& [selected, width] : rounds) {
        LogCapture log;
        review->selectAllOrNone();
        if (review->isAllSelected())
            review->selectAllOrNone();
        for (int index : selected)
            review->picker()->setItemSelected(true, index);
        review->checkForSelectAllNone();
        review->saveWarning(nullptr);
        advance(0.5);
        press("Instagram");
        ASSERT_TRUE(runUntil([&] { return DocumentInteractionController::lastHandOff().has_value(); }));
        const auto handOff = DocumentInteractionController::lastHandOff().value();
        EXPECT_EQ(handOff.file, handedOn);
        EXPECT_EQ(handOff.uti, "com.instagram.photo");
        EXPECT_EQ(handOff.annotation.at("InstagramCaption").stringOr(""), "#zentrix");
        auto picture = Image::withContentsOfFile(handedOn);
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(int(picture->size().width), width);
        EXPECT_TRUE(log.containsPart("selectedImagesTagsArray count " + std::to_string(selected.size())));
        DocumentInteractionController::clearRecordsForTesting();
    }
    EXPECT_EQ(defaults().integerForKey("Count2"), 4);
}

// The sheet lists only installed applications; the export menu's buttons offer one that is not installed in the
// store: "Cancel" does nothing, "Install" shows the store sheet, which its own Done closes.
TEST_F(ExportShareSideTest, MissingApplicationsAreOfferedInTheStore)
{
    const struct {
        int button;
        const char* title;
        int tag;
    } cases[] = {{ExportMenu::instagramTag, "Install Instagram", 5},
                 {ExportMenu::videoSharingAppTag, "Install Reelcast", 6},
                 {ExportMenu::moviaryTag, "Install Moviary", 4},
                 {ExportMenu::cliporaTag, "Install Clipora", 3}};
    openWithSelection(2, {0, 1});
    sheet()->close();
    advance(1);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.title);
        tapMenu(each.button);
        ASSERT_NE(visibleAlert(), nullptr);
        EXPECT_EQ(visibleAlert()->title(), each.title);
        EXPECT_EQ(visibleAlert()->tag(), each.tag);
        press("Cancel");
        EXPECT_EQ(topOf(presenter.get()), navigation.get());
        tapMenu(each.button);
        press("Install");
        auto* store = dynamic_cast<StoreProductViewController*>(topOf(presenter.get()));
        ASSERT_NE(store, nullptr);
        store->sheet().done();
        advance(1);
        EXPECT_EQ(topOf(presenter.get()), navigation.get());
        EXPECT_EQ(side->panel() && side->optionsPanelVisible(), false);
    }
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
        EXPECT_TRUE(side->panel()->expOptions()->sharing());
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
    for (int i = 0; i < 19; ++i)
        review->picker()->setItemSelected(true, i);
    review->checkForSelectAllNone();
    review->saveWarning(nullptr);
    advance(0.5);
    press("Share on Reelcast");
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->message(), "Please Select 20 Images\nto Save");
    EXPECT_TRUE(side->panel() == nullptr || side->panel()->expOptions() == nullptr);
    press("Ok");

    select({19});
    review->saveWarning(nullptr);
    advance(0.5);
    press("Share on Reelcast");
    ASSERT_NE(side->panel(), nullptr);
    ASSERT_NE(side->panel()->expOptions(), nullptr);
    EXPECT_FALSE(side->optionsPanelVisible());
    EXPECT_EQ(side->panel()->expOptions()->vidResolution(), 4);
    EXPECT_EQ(side->panel()->expOptions()->frameRate(), 5);
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder()->images().size(), 20u);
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
    ASSERT_TRUE(runUntil([&] { return DocumentInteractionController::handOffCount() > 0; }));
    advance(1);
    EXPECT_EQ(DocumentInteractionController::handOffCount(), 1);
    const auto handOff = DocumentInteractionController::lastHandOff().value();
    EXPECT_EQ(handOff.uti, "com.apple.quicktime-movie");
    EXPECT_EQ(handOff.file, side->panel()->expOptions()->movieURL());
    EXPECT_EQ(handOff.annotation.at("InstagramCaption").stringOr(""), "Clicked with Zentrix App");
    // The export has ended: the phone may sleep again.
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
}

// The movie's playback ending takes its player away and restores the screen as the export's BACK does.
TEST_F(ExportShareSideTest, PlaybackFinishedClosesThePlayerAndRestoresTheScreen)
{
    LogCapture log;
    openWithSelection(2, {0, 1});
    press("Export as Video");
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    press("WATCH VIDEO");
    advance(1);
    ASSERT_NE(dynamic_cast<ExportPlayerViewController*>(topOf(presenter.get())), nullptr);
    side->panel()->playbackFinished();
    advance(1);
    EXPECT_TRUE(log.containsPart("Playback stopped.."));
    EXPECT_EQ(topOf(presenter.get()), navigation.get());
    EXPECT_FALSE(side->playingExportedVideo());
    advance(ExportVideoPanel::restoreDelay);
    EXPECT_FALSE(side->optionsPanelVisible());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

// The export menu, laid out on a phone in portrait: a grid of three columns below the screen while hidden; with
// one photo selected its movie buttons are half transparent and take no touches. Shown, it sits on the bottom
// edge and the bars take no touches; Cancel slides it away over 0.3 s, then hides it and gives the bars back.
TEST_F(ExportShareSideTest, ExportMenuLaysOutItsGridAndSlidesAway)
{
    openWithSelection(2, {0});
    sheet()->close();
    advance(1);
    side->adjustCoordinates();
    ExportMenu& menu = *side->exportMenu();
    const Rect area = review->view().bounds();
    EXPECT_TRUE(menu.isHidden());
    EXPECT_EQ(menu.frame(), (Rect{0, area.height(), area.width(), 370}));
    for (int tag : {ExportMenu::exportVideoTag, ExportMenu::cliporaTag}) {
        EXPECT_EQ(menu.button(tag)->alpha(), 0.5);
        EXPECT_FALSE(menu.button(tag)->isUserInteractionEnabled());
    }
    EXPECT_TRUE(menu.button(ExportMenu::mailTag)->isUserInteractionEnabled());
    EXPECT_EQ(
        dynamic_cast<ui::Label*>(menu.viewWithTag(ExportMenu::videoSharingAppTag + ExportMenu::labelTagOffset))->text(),
        "Share on Reelcast");
    const double g = std::floor((area.width() - 65 * 3) / 4);
    EXPECT_EQ(menu.button(ExportMenu::saveTag)->frame(), (Rect{g, 20, 65, 56}));
    const Rect third = menu.button(ExportMenu::exportVideoTag)->frame();
    const Rect fourth = menu.button(ExportMenu::facebookTag)->frame();
    EXPECT_EQ(third.x(), g + 2 * (g + 65));
    EXPECT_EQ(fourth.x(), g);
    EXPECT_GT(fourth.y(), third.y() + 56 + 22 - 1);

    review->saveWarning(nullptr);
    advance(0.5);
    sheet()->close();
    advance(1);
    menu.setHidden(false);
    side->adjustCoordinates();
    EXPECT_EQ(menu.frame().y(), area.height() - 370);
    EXPECT_FALSE(navigation->toolbar().isUserInteractionEnabled());
    tapMenu(ExportMenu::cancelTag);
    EXPECT_FALSE(review->isSaveNotif());
    EXPECT_EQ(menu.frame().y(), area.height());
    EXPECT_TRUE(menu.isHidden());
    EXPECT_TRUE(navigation->toolbar().isUserInteractionEnabled());
}

// The two own activities: their types, titles and pictures; each hands its work to the review screen and reports
// completed at once, and does nothing more when the screen is gone.
TEST(ReviewCustomActivities, HandTheirWorkToTheReviewScreen)
{
    struct Delegate : ReviewActivityDelegate {
        std::vector<std::string> calls;
        void performExportVideOperations() override { calls.push_back("export"); }
        void saveImagesToCameraRoll() override { calls.push_back("save"); }
    };
    auto delegate = std::make_shared<Delegate>();
    SaveToRollCustomActivity save;
    ActivityViewCustomActivity exportVideo;
    EXPECT_EQ(save.activityType(), "com.Tessaro.Zentrix.savetoroll");
    EXPECT_EQ(exportVideo.activityType(), "com.Tessaro.Zentrix.exportvideo");
    EXPECT_EQ(save.activityTitle(), "Save to Camera Roll");
    EXPECT_EQ(exportVideo.activityTitle(), "Export as Video");
    EXPECT_EQ(ReviewCustomActivity::activityCategory(), ActivityCategory::Action);
    EXPECT_TRUE(save.activityImage().has_value());
    EXPECT_TRUE(exportVideo.activityImage().has_value());
    EXPECT_TRUE(save.canPerformWithActivityItems({}));
    EXPECT_EQ(save.activityViewController(), nullptr);
    save.performActivity();
    save.setReviewImagesDelegate(delegate);
    exportVideo.setReviewImagesDelegate(delegate);
    save.performActivity();
    exportVideo.performActivity();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"save", "export"}));
}

// The alerts other senders tag: the photo-library probe runs for two seconds; the recommendation mail comes up
// on the confirming button only and goes when finished; the end of an export restores the screen behind its busy
// overlay; the video-sharing movie starts for the selection.
TEST_F(ExportShareSideTest, TaggedAlertsReachTheProbeTheExportsEndAndTheVideoSharingMovie)
{
    openWithSelection(3, {0, 1, 2});
    sheet()->close();
    advance(1);
    EXPECT_FALSE(review->alertWithTagClicked(12345, 0));
    ASSERT_TRUE(review->alertWithTagClicked(ReviewImages::permissionAlertTag, 0));
    EXPECT_TRUE(review->photoPermission());
    advance(ReviewImages::permissionProbeSeconds + 0.1);
    EXPECT_FALSE(review->photoPermission());

    ASSERT_TRUE(review->alertWithTagClicked(ReviewImages::recommendationMailAlertTag, 0));
    EXPECT_EQ(topOf(presenter.get()), navigation.get());
    ASSERT_TRUE(review->alertWithTagClicked(ReviewImages::recommendationMailAlertTag, 1));
    advance(1);
    auto* composer = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->composer().subject(), "Check out Zentrix on the App Store");
    for (const char* part : {"Check out Zentrix!", "LEARN MORE", "WATCH THE VIDEO", "https://itunes.apple.com/app/id"})
        EXPECT_NE(composer->composer().messageBody().find(part), std::string::npos) << part;
    composer->composer().cancel();
    advance(1);
    EXPECT_EQ(topOf(presenter.get()), navigation.get());

    ASSERT_TRUE(review->alertWithTagClicked(ReviewImages::videoSharingAlertTag, 0));
    ASSERT_NE(side->panel(), nullptr);
    ASSERT_NE(side->panel()->expOptions(), nullptr);
    EXPECT_TRUE(side->panel()->expOptions()->sharing());
    ASSERT_TRUE(runUntil([&] { return !side->panel()->expOptions()->movieURL().empty(); }));

    ASSERT_TRUE(review->alertWithTagClicked(ReviewImages::exportEndedAlertTag, 1));
    EXPECT_FALSE(review->animatorView().isHidden());
    advance(2.1);
    EXPECT_TRUE(review->animatorView().isHidden());
}

// Leaving the foreground while the screen is idle on its photos closes its question; with photos selected it
// stays.
TEST_F(ExportShareSideTest, ResigningActiveClosesTheQuestionsOfAnIdleScreen)
{
    openWithSelection(2, {0, 1});
    sheet()->close();
    advance(1);
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(review->saveAlertView()->isVisible());
    review->willResignActive();
    EXPECT_TRUE(review->saveAlertView()->isVisible());
    review->selectAllOrNone();
    if (review->isAllSelected())
        review->selectAllOrNone();
    review->willResignActive();
    EXPECT_FALSE(review->saveAlertView()->isVisible());
    EXPECT_EQ(libraryCount(), 0u);
}

// The export menu slides away as the save starts; its end must not free the bars while the save still reads the
// photos (Done would erase them), and once the save is over they take touches again.
TEST_F(ExportShareSideTest, TheBarsStayUntouchableUntilTheSaveEnds)
{
    storeRun(12);
    open();
    review->setShareSide(side);
    side->adjustCoordinates();
    review->selectAllOrNone();
    review->saveWarning(nullptr);
    advance(0.5);
    // The question comes once the sheet has gone, so a quick answer never leaves the sheet over the save.
    ASSERT_TRUE(ui::EventInjector::pressButton("Save to Camera Roll"));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(visibleAlert(), nullptr);
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_TRUE(ui::EventInjector::pressButton("YES"));
    advance(1);
    ASSERT_TRUE(review->saveRunning());
    // Untouchable, and drawn so.
    for (ui::NavigationBar* bar : {&navigation->navigationBar(), &navigation->toolbar()}) {
        EXPECT_FALSE(bar->isUserInteractionEnabled());
        EXPECT_LT(bar->alpha(), 0.5);
    }
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    EXPECT_EQ(libraryCount(), 12u);
    for (ui::NavigationBar* bar : {&navigation->navigationBar(), &navigation->toolbar()}) {
        EXPECT_TRUE(bar->isUserInteractionEnabled());
        EXPECT_EQ(bar->alpha(), 1.0);
    }
}

// Back gives the export menu's Facebook entry its touches back.
TEST_F(ExportShareSideTest, BackMakesTheMenusFacebookEntryTouchable)
{
    openWithSelection(2, {0});
    sheet()->close();
    advance(1);
    side->adjustCoordinates();
    side->exportMenu()->button(ExportMenu::facebookTag)->setUserInteractionEnabled(false);
    review->backClicked();
    EXPECT_TRUE(side->exportMenu()->button(ExportMenu::facebookTag)->isUserInteractionEnabled());
}

// "Export as Video" from the sheet the photo browser's Save opened: the browser goes, with its request, and the
// options panel comes up on the review screen, whose bars its Back brings back.
TEST_F(ExportShareSideTest, ExportAsVideoFromTheBrowsersSaveComesBackToTheReviewScreen)
{
    storeRun(3);
    open();
    review->setShareSide(side);
    select({0, 1});
    ASSERT_NO_FATAL_FAILURE(openBrowsersSaveSheet());
    EXPECT_TRUE(review->isSaveNotif());
    press("Export as Video");
    advance(1);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(navigation->topViewController(), review.get());
    EXPECT_FALSE(review->isSaveNotif());
    ASSERT_NE(side->panel(), nullptr);
    EXPECT_TRUE(side->optionsPanelVisible());
    EXPECT_TRUE(side->panel()->window());
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    ASSERT_TRUE(tapView("exportBackButton"));
    advance(1);
    EXPECT_FALSE(side->optionsPanelVisible());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_TRUE(ui::EventInjector::findView("review-share"));
}

// The save action: the browser's save goes straight to the photo library; without one the share sheet opens.
TEST_F(ExportShareSideTest, TheSaveActionSavesWhatTheBrowserAskedForOrOpensTheShareSheet)
{
    storeRun(2);
    open();
    review->setShareSide(side);
    select({0, 1});
    review->performSaveAction();
    advance(0.5);
    ASSERT_NE(sheet(), nullptr);
    sheet()->dismissViewController(false);
    advance(1);
    review->shareCancelled();

    review->previewPhotos();
    advance(1);
    review->photoBrowser()->showSaveWarning();
    press("All");
    ASSERT_TRUE(review->isSaveNotif());
    sheet()->dismissViewController(false);
    advance(1);
    review->performSaveAction();
    EXPECT_TRUE(review->saveRunning());
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    EXPECT_EQ(review->savedInLastRun(), 2u);
}

// A movie made for sharing from the browser's save stands in for that save: the screen's save and delete
// requests are dropped as the export starts.
TEST_F(ExportShareSideTest, AnExportForSharingDropsTheBrowsersRequests)
{
    ui::Application::shared().addInstalledScheme("instagram");
    storeRun(3);
    open();
    review->setShareSide(side);
    select({0, 1});
    review->previewPhotos();
    advance(1);
    review->photoBrowser()->showSaveWarning();
    press("All");
    ASSERT_TRUE(review->isSaveNotif());
    press("Instagram Video");
    ASSERT_TRUE(runUntilOrSettled([&] { return side->panel() && side->panel()->exporting(); }));
    EXPECT_FALSE(review->isSaveNotif());
    ASSERT_TRUE(runUntilOrSettled([] { return DocumentInteractionController::handOffCount() > 0; }));
}

// Every entry of the share sheet acts on the photos the sheet names, whatever the grid has selected behind it: from
// the photo browser's "Single", the one photo shown (the third of twenty, all of them selected in the grid); from the
// review, its selection (the first and the third). Each entry is told apart by what it made: mail attachments, files,
// photos in the library, a movie's pictures, Instagram's picture, the photos uploaded, or the refusal of too few
// photos for the video-sharing application.
TEST_F(ExportShareSideTest, EveryEntryActsOnThePhotosTheSheetNames)
{
    ui::Application::shared().setInstalledSchemes({"moviaryvimeo", "clipora", "reelcast", "instagram"});
    SimulatedSocialNetwork::Answers loggedIn;
    loggedIn.loggedIn = true;
    network->setAnswers(loggedIn);
    auto run = storeRun(20);
    ASSERT_NO_FATAL_FAILURE(repaint(*run[0], 32, 24));
    ASSERT_NO_FATAL_FAILURE(repaint(*run[2], 80, 60));
    open();
    review->setShareSide(side);

    // The photos a movie of the entry is made of, the options panel's export started and then cancelled.
    const auto panelExport = [&]() -> size_t {
        if (!runUntilOrSettled([&] { return side->optionsPanelVisible(); }))
            return 0;
        side->panel()->saveVideoOptions();
        const auto& recorder = side->panel()->expOptions()->videoRecorder();
        const size_t photos = recorder ? recorder->images().size() : 0;
        review->dismissExportPopup();
        advance(1);
        return photos;
    };
    size_t uploadsBefore = 0;
    const auto filesHeld = [] {
        std::error_code error;
        return size_t(std::distance(std::filesystem::directory_iterator(systemactivities::filesFolder(), error),
                                    std::filesystem::directory_iterator()));
    };
    const struct {
        const char* entry;
        // What the entry acted on for a sheet of `count` photos whose first is `width` pixels wide.
        std::function<void(size_t count, int width)> check;
    } entries[] = {
        {"Mail",
         [&](size_t count, int) {
             auto* composer = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
             ASSERT_NE(composer, nullptr);
             EXPECT_EQ(composer->composer().attachments().size(), count);
             composer->composer().cancel();
         }},
        {"Save to Files",
         [&](size_t count, int) {
             runUntilOrSettled([&] { return filesHeld() >= count; });
             EXPECT_EQ(filesHeld(), count);
         }},
        {"Save to Camera Roll",
         [&](size_t count, int) {
             ASSERT_TRUE(runUntilOrSettled([] { return visibleAlert() != nullptr; }));
             press("YES");
             ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
             EXPECT_EQ(libraryCount(), count);
         }},
        {"Export as Video", [&](size_t count, int) { EXPECT_EQ(panelExport(), count); }},
        {"Open in Clipora", [&](size_t count, int) { EXPECT_EQ(panelExport(), count); }},
        {"Open in Moviary!", [&](size_t count, int) { EXPECT_EQ(panelExport(), count); }},
        {"Instagram",
         [&](size_t, int width) {
             // The picture is drawn on another thread before it is handed on: only an alert says none is coming.
             ASSERT_TRUE(runUntilOrSettled([] { return DocumentInteractionController::handOffCount() > 0; },
                                           [] { return visibleAlert() != nullptr; }));
             auto picture = Image::withContentsOfFile(paths::library() / "image.igo");
             ASSERT_TRUE(picture.ok());
             EXPECT_EQ(int(picture->size().width), width);
         }},
        {"Instagram Video",
         [&](size_t count, int) {
             ASSERT_TRUE(runUntilOrSettled([&] { return side->panel() && side->panel()->expOptions(); }));
             EXPECT_EQ(side->panel()->expOptions()->videoRecorder()->images().size(), count);
             ASSERT_TRUE(runUntilOrSettled([] { return DocumentInteractionController::handOffCount() > 0; }));
         }},
        {"Share on Reelcast",
         [&](size_t, int) {
             // Fewer than twenty: refused, and no movie made.
             runUntilOrSettled([] { return visibleAlert() != nullptr; });
             ASSERT_NE(visibleAlert(), nullptr);
             EXPECT_EQ(visibleAlert()->message(), "Please Select 20 Images\nto Save");
             EXPECT_FALSE(side->panel() && side->panel()->exporting());
         }},
        {"Facebook",
         [&](size_t count, int) {
             runUntilOrSettled([&] { return network->uploadCount() >= uploadsBefore + count; });
             EXPECT_EQ(visibleAlert(), nullptr) << visibleAlert()->message();
             ASSERT_TRUE(runUntil([&] { return !review->jobRunning(); }));
             EXPECT_EQ(network->uploadCount(), uploadsBefore + count);
         }},
    };
    for (const bool fromBrowser : {true, false}) {
        for (const auto& each : entries) {
            SCOPED_TRACE(std::string(each.entry) + (fromBrowser ? " from the browser" : " from the review"));
            std::filesystem::remove_all(paths::photoLibrary());
            std::filesystem::remove_all(systemactivities::filesFolder());
            uploadsBefore = network->uploadCount();
            DocumentInteractionController::clearRecordsForTesting();
            if (fromBrowser) {
                review->selectAllOrNone();
                if (!review->isAllSelected())
                    review->selectAllOrNone();
                review->previewPhotos();
                advance(1);
                auto browser = review->photoBrowser();
                ASSERT_EQ(navigation->topViewController(), browser.get());
                browser->gotoNextPage();
                browser->gotoNextPage();
                advance(1);
                ASSERT_EQ(browser->currentIndex(), 2);
                browser->showSaveWarning();
                press("Single");
            } else {
                if (review->isAllSelected())
                    review->selectAllOrNone();
                select({0, 2});
                review->saveWarning(nullptr);
                advance(0.5);
            }
            ASSERT_NE(sheet(), nullptr);
            ASSERT_EQ(sheet()->activityItems().size(), fromBrowser ? 1u : 2u);
            press(each.entry);
            each.check(fromBrowser ? 1 : 2, fromBrowser ? 80 : 32);

            // Back to the review as it was, for the next entry.
            for (auto& alert : ui::AlertPanelView::visibleAlerts())
                alert->dismissWithClickedButtonIndex(-1, false);
            if (side->panel() && side->panel()->exporting())
                review->dismissExportPopup();
            if (side->optionsPanelVisible())
                side->panel()->cancelVideoOptions();
            advance(1);
            while (navigation->topViewController() != review.get())
                navigation->popViewController(false);
            ASSERT_TRUE(runUntilOrSettled([&] {
                ui::View* preview = ui::EventInjector::findView("review-preview");
                return !review->jobRunning() && preview && ui::EventInjector::reaches(*preview);
            }));
        }
    }
}

// The options panel, its wheel with its Cancel/Done bar and the exported movie's player fit the screen held
// either way and follow each turn, whether they were opened upright or sideways.
TEST_F(ExportShareSideTest, ThePanelItsWheelAndThePlayerFitTheScreenHeldEitherWay)
{
    using Held = ui::DeviceOrientation;
    auto turn = [](Held held) {
        ui::EventInjector::rotateDevice(held);
        advance(1);
    };
    auto expectPanelFits = [&] {
        expectOnScreen(*window, {"exportVideoPanel", "exportOptionsTable", "exportBackButton", "exportVideoButton"});
        side->panel()->optionRows().tableViewDidSelectRowAtIndexPath(side->panel()->tableView(), {0, 1});
        expectOnScreen(*window, {"exportOptionsPicker", "exportPickerDone", "exportPickerCancel"});
        // Done at the bar's far end, not left in the middle of a turned screen.
        const ui::View* button = ui::EventInjector::findView("exportPickerDone");
        ASSERT_NE(button, nullptr);
        const Rect done = button->convertRectTo(button->bounds(), nullptr);
        EXPECT_GT(done.x(), window->bounds().width() - 120);
        EXPECT_EQ(side->panel()->pickerView().frame().width(), window->bounds().width());
        side->panel()->clickOnSubView();
    };
    openWithSelection(2, {0, 1});
    sheet()->close();
    advance(1);
    // Opened sideways, then turned upright and back.
    turn(Held::LandscapeLeft);
    review->saveWarning(nullptr);
    advance(0.5);
    press("Export as Video");
    for (Held held : {Held::LandscapeLeft, Held::Portrait, Held::LandscapeRight}) {
        SCOPED_TRACE(int(held));
        turn(held);
        expectPanelFits();
    }
    // Opened upright, then turned sideways with its wheel up.
    side->panel()->cancelVideoOptions();
    turn(Held::Portrait);
    review->saveWarning(nullptr);
    advance(0.5);
    press("Export as Video");
    expectPanelFits();
    side->panel()->optionRows().tableViewDidSelectRowAtIndexPath(side->panel()->tableView(), {0, 0});
    turn(Held::LandscapeLeft);
    expectOnScreen(*window, {"exportOptionsPicker", "exportPickerDone", "exportPickerCancel"});
    side->panel()->clickOnSubView();

    // The movie's player, opened sideways: the whole window, turning with it; its Done closes it.
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    press("WATCH VIDEO");
    advance(1);
    auto* player = dynamic_cast<ExportPlayerViewController*>(topOf(presenter.get()));
    ASSERT_NE(player, nullptr);
    for (Held held : {Held::LandscapeLeft, Held::Portrait}) {
        turn(held);
        EXPECT_EQ(player->view().convertRectTo(player->view().bounds(), nullptr), window->bounds());
        expectOnScreen(*window, {"exportedMoviePlayer", "exportedMovieDone"});
    }
    ASSERT_TRUE(tapView("exportedMovieDone"));
    advance(1);
    EXPECT_EQ(topOf(presenter.get()), navigation.get());
    EXPECT_TRUE(viewInReach("exportBackButton"));
}

// The image for Instagram that a full disk keeps from being written is told to the person, with what to do.
TEST_F(ExportShareSideTest, InstagramOnAFullDiskIsTold)
{
    ui::Application::shared().addInstalledScheme("instagram");
    openWithSelection(2, {0, 1});
    ASSERT_NO_FATAL_FAILURE(pressOnAFullDisk("Instagram"));
    EXPECT_EQ(visibleAlert()->title(), "Instagram");
    EXPECT_NE(visibleAlert()->message().find("not enough space"), std::string::npos) << visibleAlert()->message();
    EXPECT_FALSE(DocumentInteractionController::lastHandOff().has_value());
    EXPECT_FALSE(std::filesystem::exists(paths::library() / "image.igo"));
}

// "Save to Files" on a disk too full for the photos says so, with how many went (none), as the review's save says
// it, and leaves no file half written.
TEST_F(ExportShareSideTest, SaveToFilesOnAFullDiskIsTold)
{
    openWithSelection(2, {0, 1});
    ASSERT_NO_FATAL_FAILURE(pressOnAFullDisk("Save to Files"));
    EXPECT_EQ(visibleAlert()->title(), "Not Saved to Files");
    EXPECT_EQ(visibleAlert()->message().rfind("0 of 2 photos are saved to Files.\nThere is not enough space on this "
                                              "device for the other 2.",
                                              0),
              0u)
        << visibleAlert()->message();
    std::error_code error;
    EXPECT_TRUE(!std::filesystem::exists(systemactivities::filesFolder(), error)
                || std::filesystem::is_empty(systemactivities::filesFolder(), error));
}

// "Save to Files" with Files replaced by a link to a person's folder writes nothing through it and says why, without
// asking to try again, which cannot help.
TEST_F(ExportShareSideTest, SaveToFilesIntoALinkSaysFilesIsNotTheApplications)
{
    const std::filesystem::path person = home() / "person";
    std::filesystem::create_directories(person);
    std::filesystem::create_directory_symlink(person, systemactivities::filesFolder());
    openWithSelection(2, {0, 1});
    press("Save to Files");
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Not Saved to Files");
    EXPECT_EQ(visibleAlert()->message(),
              "0 of 2 photos are saved to Files.\nThe other 2 could not be saved to Files: "
              "Files is a link, not this application's folder, and nothing is written "
              "through it.");
    EXPECT_TRUE(std::filesystem::is_empty(person));
}

// "Save to Files" cut short by a full disk says how many of the photos Files holds and why not the others; saving
// again once there is room writes only the photos Files lacks, so Files holds each photo once. The photos are
// equal pictures but one: each is a file of its own all the same.
TEST_F(ExportShareSideTest, SaveToFilesCutShortSaysWhatItSavedAndAgainWritesOnlyTheRest)
{
    storeRun(10);
    open();
    review->setShareSide(side);
    select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The seventh photo is too large for the disk; the others fit.
    ASSERT_NO_FATAL_FAILURE(repaint(*store->allPhotos().at(6), 1600, 1200));
    auto saveToFiles = [&] {
        review->saveWarning(nullptr);
        advance(0.5);
        press("Save to Files");
        advance(1);
    };
    {
        FileSizeLimit disk(64 * 1024);
        saveToFiles();
        ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    }
    EXPECT_EQ(visibleAlert()->title(), "Not All Saved to Files");
    EXPECT_EQ(visibleAlert()->message().rfind("6 of 10 photos are saved to Files.\nThere is not enough space on this "
                                              "device for the other 4.",
                                              0),
              0u)
        << visibleAlert()->message();
    press("OK");
    auto filesHeld = [] {
        std::error_code error;
        return std::distance(std::filesystem::directory_iterator(systemactivities::filesFolder(), error),
                             std::filesystem::directory_iterator());
    };
    EXPECT_EQ(filesHeld(), 6);

    saveToFiles();
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(filesHeld(), 10);
    // Once more: Files holds them all, and nothing is written.
    saveToFiles();
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(filesHeld(), 10);
}

// The screen's long jobs share the application's one popup. A social-network sign-in that completes while an
// export or a save runs does not take that popup over: the upload it starts waits for the job to end, the job
// keeps its popup (and the export its Cancel, within a finger's reach), and then the upload runs with its own.
class ExportShareSideJobsTest : public ExportShareSideTest {
protected:
    void SetUp() override
    {
        ExportShareSideTest::SetUp();
        ReviewImages::Host routed = host();
        routed.addPopup = [this](bool indicator, const std::string& title, const std::string& message, ui::View& view) {
            popups->addPopup(indicator, title, message, view);
        };
        routed.removePopup = [this] { popups->removePopup(); };
        routed.popupView = [this]() -> ui::View* {
            return popups->objScreenPopup() ? &popups->objScreenPopup()->view() : nullptr;
        };
        review =
            std::make_shared<ReviewImages>("reviewImages", routed, std::make_shared<CatalogueReviewFilters>(), *store);
        side = std::make_shared<ExportShareSide>(std::make_shared<SocialNetworkSignIn>(network), nullptr, popups);
    }
    // The person asks for Facebook; its login interface comes up and waits while they go on with the photos.
    void startLoginThenReturn(size_t photos)
    {
        storeRun(photos);
        open();
        review->setShareSide(side);
        for (int index = 0; index < int(photos); ++index)
            review->picker()->setItemSelected(true, index);
        review->checkForSelectAllNone();
        review->saveWarning(nullptr);
        advance(0.5);
        press("Facebook");
        ASSERT_TRUE(network->isShowingLoginInterface());
        review->saveWarning(nullptr);
        advance(0.5);
    }
    void completeLogin()
    {
        network->handleOpenURL(SimulatedSocialNetwork::loginCallbackURL());
        advance(0.5);
    }
    // Then the upload runs with its own popup, without the export's Cancel, and the popup goes when it ends. Photos
    // drawn before may go in one turn of the main queue, the popup with them.
    void expectTheUploadAfterwards(size_t photos)
    {
        const std::string uploading = "|Uploading to Facebook....";
        ASSERT_TRUE(runUntil([&] { return popups->text() == uploading || network->uploadCount() == photos; }));
        if (popups->text() == uploading) {
            EXPECT_FALSE(popups->cancelReachable());
        }
        ASSERT_TRUE(runUntil([&] { return network->uploadCount() == photos && !popups->shown(); }));
        ASSERT_FALSE(popups->texts().empty());
        EXPECT_EQ(popups->texts().back(), uploading) << testing::PrintToString(popups->texts());
        EXPECT_TRUE(review->view().isUserInteractionEnabled());
    }

    std::shared_ptr<Popups> popups = std::make_shared<Popups>();
};

TEST_F(ExportShareSideJobsTest, ASignInCompletingDuringAnExportWaitsForIt)
{
    startLoginThenReturn(3);
    press("Export as Video");
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return popups->shown(); }));
    ASSERT_TRUE(side->panel()->exporting());
    completeLogin();
    EXPECT_EQ(popups->text(), "Export in Progress|");
    EXPECT_TRUE(popups->cancelReachable());
    EXPECT_EQ(network->uploadCount(), 0u);
    ASSERT_TRUE(side->panel()->exporting());
    // A second tap of Export meanwhile starts nothing.
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Video Export Finished");
    expectTheUploadAfterwards(3);
    EXPECT_EQ(libraryCount(), 1u);
}

TEST_F(ExportShareSideJobsTest, ASignInCompletingDuringASaveWaitsForIt)
{
    startLoginThenReturn(4);
    press("Save to Camera Roll");
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    press("YES");
    ASSERT_TRUE(review->saveRunning());
    completeLogin();
    ASSERT_TRUE(review->saveRunning());
    EXPECT_EQ(popups->text(), "|Saving 4 Photos to Camera Roll");
    EXPECT_EQ(network->uploadCount(), 0u);
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    EXPECT_EQ(libraryCount(), 4u);
    expectTheUploadAfterwards(4);
}

// A movie made for sharing holds the screen as the options panel's export does: while "Export in Progress" is up,
// the bars and the photos take no touch, a save or deletion asked for another way starts nothing, and Back does
// not leave; the export keeps its popup and its Cancel, which ends it and gives the screen back.
TEST_F(ExportShareSideJobsTest, AMovieForSharingHoldsTheScreenUntilItsCancel)
{
    ui::Application::shared().addInstalledScheme("reelcast");
    storeRun(20);
    open();
    review->setShareSide(side);
    press("review-select-all");
    review->saveWarning(nullptr);
    advance(0.5);
    press("Share on Reelcast");
    ASSERT_TRUE(runUntil([&] { return popups->shown(); }));
    ASSERT_TRUE(side->panel()->exporting());
    for (const char* control : {"review-share", "review-delete", "review-back", "review-photos"})
        EXPECT_TRUE(viewOutOfReach(control)) << control;
    review->savePhotos();
    review->saveImagesToCameraRoll();
    review->deleteWarning(nullptr);
    review->doneClicked();
    advance(0.5);
    EXPECT_FALSE(review->saveRunning());
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(store->allPhotos().size(), 20u);
    EXPECT_EQ(navigation->topViewController(), review.get());
    EXPECT_EQ(popups->text(), "Export in Progress|");
    EXPECT_TRUE(popups->cancelReachable());
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    review->dismissExportPopup();   // what the popup's Cancel reaches through the application
    advance(0.5);
    EXPECT_FALSE(side->panel()->exporting());
    EXPECT_FALSE(popups->shown());
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_TRUE(viewInReach("review-share"));
}

// The popup is the application's one: a job that has no Cancel never shows the one an ended export showed.
TEST_F(ExportShareSideJobsTest, TheNextJobsPopupHasNoCancelOfTheEndedExport)
{
    storeRun(2);
    open();
    auto screen = std::make_shared<ShareScreen>(popups);
    screen->attach(review);
    ASSERT_TRUE(screen->beginJob(ShareScreen::Job::Export));
    ASSERT_TRUE(screen->showPopup(ShareScreen::Job::Export, "Export in Progress", "", true));
    EXPECT_TRUE(popups->cancelReachable());
    ASSERT_TRUE(screen->endJob(ShareScreen::Job::Export));
    ASSERT_TRUE(screen->beginJob(ShareScreen::Job::Mail));
    ASSERT_TRUE(screen->showPopup(ShareScreen::Job::Mail, "", "Preparing Mail"));
    EXPECT_TRUE(popups->shown());
    EXPECT_FALSE(popups->cancelReachable());
    EXPECT_TRUE(screen->endJob(ShareScreen::Job::Mail));
}

// Once an export with its Cancel has ended, by its Cancel or its end, the next popup comes up without that Cancel:
// the review's own save and deletion show the application's one popup as it was left.
TEST_F(ExportShareSideJobsTest, TheReviewsSaveAndDeletionPopupsHaveNoCancelOfTheEndedExport)
{
    openWithSelection(3, {0, 1, 2});
    press("Export as Video");
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return popups->shown(); }));
    review->dismissExportPopup();
    advance(0.5);
    ASSERT_FALSE(side->panel()->exporting());
    side->panel()->cancelVideoOptions();
    review->saveWarning(nullptr);
    advance(0.5);
    press("Save to Camera Roll");
    press("YES");
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    ASSERT_EQ(libraryCount(), 3u);

    review->saveWarning(nullptr);
    advance(0.5);
    press("Export as Video");
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    press("BACK");
    advance(ExportVideoPanel::restoreDelay + 0.5);
    review->deleteWarning(nullptr);
    ASSERT_NE(visibleAlert(), nullptr);
    press("Yes");
    ASSERT_TRUE(runUntil([&] { return store->allPhotos().empty(); }));
    ASSERT_GE(popups->texts().size(), 4u);
    EXPECT_EQ(popups->cameUpWithCancel(), std::vector<std::string>{}) << testing::PrintToString(popups->texts());
}

// An export holds its panel until it ends, however the phone turns meanwhile: Back and Export take no touch while
// "Export in Progress" is up, its Cancel stays in reach, and the phone does not sleep. Cancel gives both back and
// lets the phone sleep again.
TEST_F(ExportShareSideJobsTest, AnExportHoldsItsPanelThroughTurnsUntilItEnds)
{
    using Held = ui::DeviceOrientation;
    openWithSelection(3, {0, 1, 2});
    press("Export as Video");
    // Each photo's filter is held back, so the export waits at its first photo until it is cancelled.
    auto held = std::make_shared<std::vector<std::function<void(Image)>>>();
    const auto& items = review->operatingItems();
    side->panel()->performExportVideOperations(
        VideoRecorder::Photos(items.begin(), items.end()),
        [held](const PhotoItem&, Image, std::function<void(Image)> done) { held->push_back(std::move(done)); });
    side->panel()->saveVideoOptions();
    ASSERT_TRUE(runUntil([&] { return popups->shown() && !held->empty(); }));
    for (Held turned : {Held::LandscapeLeft, Held::LandscapeRight, Held::Portrait}) {
        SCOPED_TRACE(int(turned));
        ui::EventInjector::rotateDevice(turned);
        advance(1);
        for (const char* control : {"exportBackButton", "exportVideoButton", "exportOptionsTable"})
            EXPECT_TRUE(viewOutOfReach(control)) << control;
        EXPECT_TRUE(popups->cancelReachable());
        EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    }
    review->dismissExportPopup();
    advance(1.5);
    EXPECT_FALSE(side->panel()->exporting());
    for (const char* control : {"exportBackButton", "exportVideoButton"})
        EXPECT_TRUE(viewInReach(control)) << control;
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    held->clear();   // what each held photo would have told holds the cancelled export, and the panel holds them
}

// Every entry of the sheet the photo browser's Save opened ends on the review screen, where a finger reaches what
// it shows: the options panel of a video application, a movie's popup with its Cancel, the open-in menu. The
// browser goes, and the request it made with it.
TEST_F(ExportShareSideJobsTest, EveryEntryOfTheBrowsersSaveSheetEndsOnTheReviewScreen)
{
    ui::Application::shared().setInstalledSchemes({"moviaryvimeo", "clipora", "reelcast", "instagram"});
    storeRun(20);
    open();
    review->setShareSide(side);
    press("review-select-all");
    const auto inReach = [](const char* identifier) {
        ui::View* view = ui::EventInjector::findView(identifier);
        return view && ui::EventInjector::reaches(*view);
    };
    const auto panelInReach = [inReach] { return inReach("exportVideoButton"); };
    const auto cancelInReach = [this] { return popups->cancelReachable(); };
    const auto handedOn = [] { return DocumentInteractionController::handOffCount() > 0; };
    // An entry that leaves the person on the browser once the sheet has gone brings nothing on the review screen.
    const auto leftOnTheBrowser = [&] { return !sheet() && navigation->topViewController() != review.get(); };
    // Instagram's picture is drawn on another thread, outside any job: only an alert, or the browser left on top,
    // says that none is coming.
    const auto saysNoneComes = [&] { return visibleAlert() || leftOnTheBrowser(); };
    const auto screenSettled = [&] { return settled() || leftOnTheBrowser(); };
    const struct {
        const char* entry;
        std::function<bool()> reached;
        std::function<bool()> settledWithout;
    } cases[] = {{"Open in Clipora", panelInReach, screenSettled},
                 {"Open in Moviary!", panelInReach, screenSettled},
                 {"Share on Reelcast", cancelInReach, screenSettled},
                 {"Instagram Video", cancelInReach, screenSettled},
                 {"Instagram", handedOn, saysNoneComes}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.entry);
        DocumentInteractionController::clearRecordsForTesting();
        ASSERT_NO_FATAL_FAILURE(openBrowsersSaveSheet());
        press(each.entry);
        EXPECT_TRUE(runUntilOrSettled(each.reached, each.settledWithout));
        EXPECT_EQ(navigation->topViewController(), review.get());
        EXPECT_FALSE(review->isSaveNotif());
        // Back to the review as it was, for the next entry.
        if (side->panel() && side->panel()->exporting())
            review->dismissExportPopup();
        if (side->optionsPanelVisible())
            side->panel()->cancelVideoOptions();
        advance(1);
        ASSERT_TRUE(runUntilOrSettled([&] { return inReach("review-preview"); }));
    }
}

}
