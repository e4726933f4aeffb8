/*
 * Tests the Library screen: its grid of run tiles, tile layout for each device and orientation,
 * opening a run in review, erasing runs through "Finished?", and the rule for editing a run name.
 * openLibrary gives the controller a host whose reviewScreen returns the fixture's real review
 * screen when a test set one and otherwise a stub that records the calls made on it. The library
 * sits in a full-screen navigation controller, so opening a run pushes the review screen onto it.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Library/LibraryViewController.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/Review/CatalogueReviewFilters.h"
#include "src/Classes/Review/ReviewImages.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"

namespace libraryviewcontrollertests {

namespace {

// The review screen as the Library opens it.
class OpenedReview : public ReviewScreen {
public:
    // Returns a plain controller that the library can push, letting a test check which controller
    // ends up on top.
    std::shared_ptr<ui::ViewController> viewController() override { return m_controller; }
    void dismissExportPopup() override {}
    // Each recorded call goes into calls in order, so a test can check the exact sequence the
    // library uses.
    void aeSetupView(bool show) override { calls.push_back(show ? "setup" : "teardown"); }
    void updateWithFolderContents(bool) override { calls.push_back("contents"); }
    void resetFilters() override { calls.push_back("resetFilters"); }
    std::vector<std::string> calls;

private:
    std::shared_ptr<ui::ViewController> m_controller = std::make_shared<ui::ViewController>();
};

class LibraryTest : public ReviewScreenTest {
protected:
    void TearDown() override
    {
        // The library is released before the base fixture tears down the store it was built on.
        library.reset();
        ReviewScreenTest::TearDown();
    }
    void openLibrary()
    {
        LibraryViewController::Host h;
        // Records the last visibility the library asks for, so the Finished test can see the
        // camera screen requested again.
        h.setCaptureScreenVisible = [this](bool visible) { captureVisible = visible; };
        h.reviewScreen = [this]() -> std::shared_ptr<ReviewScreen> {
            if (review)
                return review;
            return opened;
        };
        library = std::make_shared<LibraryViewController>("LibraryViewController", h, *store);
        // The view is loaded before aeSetupView(true) prepares it.
        library->view();
        library->aeSetupView(true);
        navigation = std::make_shared<ui::NavigationController>(library);
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        presenter->presentViewController(navigation, false);
        advance(1);
    }
    // Gathers the scroll view's subviews in order; empty runs get no tile.
    std::vector<ui::View*> tiles() const
    {
        std::vector<ui::View*> all;
        for (const auto& tile : library->scrollView().subviews())
            all.push_back(tile.get());
        return all;
    }
    std::shared_ptr<LibraryViewController> library;
    std::shared_ptr<OpenedReview> opened = std::make_shared<OpenedReview>();
};

TEST_F(LibraryTest, PhoneTilesKeepTheSlotOfAnEmptyRunAndShowCountBadges)
{
    storeRun(3);
    store->addGroupWithID(90);   // a run without photos
    storeRun(12);
    openLibrary();
    const auto shown = tiles();
    // The photo-less run gets no tile, yet its slot stays empty: the second tile sits at x 162,
    // the third column with 75-point tiles and 4-point gaps (4, 83, 162).
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->frame(), (Rect{4, 4, 75, 75}));
    EXPECT_EQ(shown[1]->frame(), (Rect{162, 4, 75, 75}));
    // The tag is the run's index in the store, counting the empty run, so the second tile carries
    // 2.
    EXPECT_EQ(shown[1]->tag(), 2);
    EXPECT_DOUBLE_EQ(shown[0]->viewWithTag(LibraryViewController::badgeTag)->frame().width(), 23);
    // The badge widens with the count's digits: 23 points for "3", 32 for "12".
    EXPECT_DOUBLE_EQ(shown[1]->viewWithTag(LibraryViewController::badgeTag)->frame().width(), 32);
    EXPECT_EQ(static_cast<ui::Label*>(shown[1]->viewWithTag(LibraryViewController::badgeLabelTag))->text(), "12");
    EXPECT_EQ(static_cast<ui::Label*>(shown[0]->viewWithTag(LibraryViewController::countLabelTag))->text(), "3 Photos");
    EXPECT_EQ(library->scrollView().contentSize(), (Size{320, 171}));
}

TEST_F(LibraryTest, PadTilesFollowTheThumbnailSettingAndTheOrientation)
{
    usePhone("iPad13,4");
    defaults().setInteger(1, keys::previewThumbnail);
    storeRun(1);
    openLibrary();
    library->setupConstantsForInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    library->layoutSubviewsInScrollviewWithInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // The column count, content width and thumbnail size follow from the device, the thumbnail
    // setting and the landscape orientation.
    EXPECT_EQ(library->columns(), 7);
    EXPECT_DOUBLE_EQ(library->scrollView().contentSize().width, 1780);
    EXPECT_EQ(library->thumbnailSize(), (Size{244, 244}));
}

TEST_F(LibraryTest, TurningThePhoneLaysTheFoldersOutInTheColumnsOfEachOrientation)
{
    for (int i = 0; i < 7; ++i)
        storeRun(1);
    openLibrary();
    struct Turn {
        ui::DeviceOrientation device;
        int64_t columns;
        Rect sixth, seventh;
        double width;
    };
    // Seven tiles at a 79-point step: six columns put the sixth at x 399 (4 + 5 × 79) and wrap the
    // seventh to the second row; four columns put the sixth and seventh in row two at x 83 and
    // 162.
    const Turn turns[] = {
        {ui::DeviceOrientation::LandscapeLeft, 6, {399, 4, 75, 75}, {4, 83, 75, 75}, 852},
        {ui::DeviceOrientation::Portrait, 4, {83, 83, 75, 75}, {162, 83, 75, 75}, 393},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(int(turn.device));
        ui::EventInjector::rotateDevice(turn.device);
        advance(1);
        EXPECT_EQ(library->columns(), turn.columns);
        EXPECT_EQ(tiles()[5]->frame(), turn.sixth);
        EXPECT_EQ(tiles()[6]->frame(), turn.seventh);
        EXPECT_DOUBLE_EQ(library->scrollView().frame().width(), turn.width);
        // After each turn the view must still take touches.
        EXPECT_TRUE(library->view().isUserInteractionEnabled());
    }
}

TEST_F(LibraryTest, ATileOpensTheReviewOfItsRunHalfASecondLater)
{
    storeRun(1);
    store->addGroupWithID(90);
    storeRun(2);
    openLibrary();
    auto* button = static_cast<ui::Button*>(tiles()[1]->viewWithTag(LibraryViewController::tileButtonTag));
    library->folderSelected(*button);
    // The button on the second tile picks store index 2, since the empty run still holds index 1.
    EXPECT_EQ(store->currentGroupIndex(), 2);
    // Nothing happens on the review screen until the delay passes.
    EXPECT_TRUE(opened->calls.empty());
    advance(0.6);
    // After the delay the screen is set up, then filled with the run's contents, and pushed on
    // top.
    EXPECT_EQ(opened->calls, (std::vector<std::string>{"setup", "contents"}));
    EXPECT_EQ(navigation->topViewController(), opened->viewController().get());
}

TEST_F(LibraryTest, EachFolderOpensUnfilteredWhateverTheLastOneWasShownThrough)
{
    storeRun(2);
    storeRun(3);
    // A real review screen, which the host returns in place of the stub.
    review = std::make_shared<ReviewImages>("reviewImages", host(), std::make_shared<CatalogueReviewFilters>(), *store);
    openLibrary();
    auto openFolder = [&](size_t tile) {
        library->folderSelected(
            *static_cast<ui::Button*>(tiles()[tile]->viewWithTag(LibraryViewController::tileButtonTag)));
        advance(1);
        ASSERT_EQ(navigation->topViewController(), review.get());
    };
    openFolder(0);
    select({0});
    review->showFilterPicker();
    // Removing the first filtering variant through the picker leaves a filter active, as the next
    // assertion requires before the folder is left.
    review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), firstFilteringVariant(), nullptr);
    ASSERT_FALSE(CatalogueReviewFilters().isNoFilter(review->currentFilter()));

    // Leaving the first folder and opening the second must show no filter, on the screen and on
    // every photo it selects.
    navigation->popViewController(false);
    advance(1);
    openFolder(1);
    EXPECT_TRUE(CatalogueReviewFilters().isNoFilter(review->currentFilter()));
    select({0, 1, 2});
    for (const auto& photo : review->populateSelection(nullptr))
        EXPECT_TRUE(CatalogueReviewFilters().isNoFilter(photo->filterItem()));
    // The thumbnails still being drawn on the pipeline's queue are let finish before the test ends.
    EXPECT_TRUE(runUntil([&] { return review->picker()->pickerView().visibleCellsAllLoaded(); }));
    // Running an empty block on the video processing queue waits until the thumbnail work queued
    // before it has finished.
    runSynchronouslyOnVideoProcessingQueue([] {});
}

// "Finished?" erases the runs the tiles show, and no photo stored since, which no tile counted.
TEST_F(LibraryTest, FinishedErasesTheRunsShownAndShowsTheCameraAgain)
{
    storeRun(2);
    auto run = storeRun(1);
    openLibrary();
    library->doneClicked();
    ASSERT_TRUE(library->warningAlertView()->isVisible());
    press("Cancel");
    // Cancel keeps all three photos.
    EXPECT_EQ(store->allPhotos().size(), 3u);
    // This photo joins the last run after the tiles were drawn, so it is not counted on any tile.
    ASSERT_TRUE(store->addPhoto(run[0]->photoFullData().value(), {}, {}, {}, false, run[0]->group()));
    library->doneClicked();
    press("Yes");
    advance(2);
    // Yes erases both shown runs; only the photo added later remains, in its own single run.
    ASSERT_EQ(store->allPhotos().size(), 1u);
    EXPECT_EQ(store->allPhotos()[0]->iden(), 2);
    EXPECT_EQ(store->groups().size(), 1u);
    // After erasing, the host is asked to show the camera screen.
    EXPECT_EQ(captureVisible, std::optional<bool>(true));
}

// A view let go drops the prepared "Finished?": Done then asks nothing and erases nothing, until the next set-up.
TEST_F(LibraryTest, AnUnloadedViewDropsTheFinishedQuestionUntilTheNextSetUp)
{
    storeRun(2);
    openLibrary();
    // Unloading the view drops the prepared alert, so Done neither asks nor erases.
    library->viewDidUnload();
    EXPECT_EQ(library->warningAlertView(), nullptr);
    library->doneClicked();
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(store->allPhotos().size(), 2u);
    // Setting the view up again prepares the question anew.
    library->aeSetupView(true);
    library->doneClicked();
    EXPECT_TRUE(library->warningAlertView()->isVisible());
}
}

// At most twenty characters; typing must bring a letter, digit or space; deleting within the limit always goes.
TEST(LibraryTextField, AcceptsShortEditsWithLettersDigitsOrSpaces)
{
    // Cases: "-" alone carries no letter and fails, "-a" passes; 19 + 1 fits but 20 + 1 does not;
    // edits that shrink the text pass, as "!" replacing three characters does; "--" over one
    // character at 20 fails; "é" fails.
    struct Case {
        size_t length;
        ui::TextRange range;
        const char* replacement;
        bool accepted;
    };
    for (const Case& c : std::initializer_list<Case>{{0, {0, 0}, "Trip 1", true},
                                                     {5, {5, 0}, "-", false},
                                                     {5, {5, 0}, "-a", true},
                                                     {19, {19, 0}, "x", true},
                                                     {20, {20, 0}, "x", false},
                                                     {20, {3, 2}, "", true},
                                                     {20, {3, 1}, "--", false},
                                                     {10, {2, 3}, "!", true},
                                                     {0, {0, 0}, "é", false}}) {
        EXPECT_EQ(LibraryViewController::acceptsEdit(c.length, c.range, c.replacement), c.accepted)
            << c.length << " " << c.range.location << "+" << c.range.length << " \"" << c.replacement << "\"";
    }
}

}
