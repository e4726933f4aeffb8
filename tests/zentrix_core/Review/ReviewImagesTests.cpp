#include <gtest/gtest.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PhotosError.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/Renderer.h"
#include "src/Classes/Capture/Shooting/PhotoAutoSaver.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/PhotoBrowser/PhotoBrowserNotifications.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/Review/ReviewSaveData.h"
#include "src/Classes/Review/SaveOnlyShareSide.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRawPhotos.h"
#include "tests/support/ViewOnScreen.h"
#include "tests/zentrix_core/Capture/Shooting/HeldPhotoLibrary.h"
#include "tests/zentrix_core/PhotoManager/TestDng.h"
#include "tests/zentrix_core/PhotoManager/TestLiveMovie.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace reviewimagestests {

namespace {

namespace IP = ImageProperty;

std::string stringIn(const plist::Dict& properties, const char* dictionary, const char* key)
{
    const auto outer = properties.find(dictionary);
    if (outer == properties.end() || !outer->second.dictPtr())
        return {};
    const auto inner = outer->second.dictPtr()->find(key);
    return inner == outer->second.dictPtr()->end() ? std::string() : inner->second.stringOr("");
}

size_t libraryCount() { return photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(); }

// The bar button a person sees with this accessibility identifier, if it is on screen.
ui::Button* barButton(const std::string& identifier)
{
    return dynamic_cast<ui::Button*>(ui::EventInjector::findView(identifier));
}

// The thumbnails a person sees side by side in the grid's first row.
int thumbnailsPerRow()
{
    const ui::View* first = ui::EventInjector::findView("pickerCell.0.0");
    if (!first)
        return 0;
    // The window's own coordinates: the screen's turn with the phone, so a row stays a row in landscape.
    auto middleY = [](const ui::View& cell) { return cell.convertRectTo(cell.bounds(), nullptr).midY(); };
    const double top = middleY(*first);
    int count = 1;
    while (const ui::View* next = ui::EventInjector::findView("pickerCell.0." + std::to_string(count))) {
        if (std::abs(middleY(*next) - top) > 1)
            break;
        ++count;
    }
    return count;
}

using ReviewImagesTest = ReviewScreenTest;

TEST_F(ReviewImagesTest, SelectionSurvivesRefillsAndStoreReloadsAndDropsDeletedPhotos)
{
    auto run = storeRun(4);
    open();
    select({2, 0});
    ASSERT_EQ(review->getSelectedPhotoItems().size(), 2u);
    review->openFullImagePreview();   // the selection is remembered as the browser opens
    advance(1);
    store->reloadData();   // every record is made anew
    navigation->popViewController(false);
    advance(1);
    EXPECT_EQ(review->picker()->selectedIndexes(), (std::vector<int>{0, 2}));

    ASSERT_TRUE(store->removePhoto(store->loadedPhotos()[2]));
    review->updatePhotosPicker();
    EXPECT_EQ(review->picker()->selectedIndexes(), (std::vector<int>{0}));
    EXPECT_EQ(review->getSelectedPhotoItems().size(), 1u);
}

TEST_F(ReviewImagesTest, BarsDimWithoutSelectionAndTitleCountsTheSelectionOfTheFolder)
{
    for (int i = 0; i < 7; ++i)
        storeRun(1);
    storeRun(5);
    store->setCurrentGroupIndex(7);
    open();
    const char* const toolbar[] = {"review-select-all", "review-preview", "review-delete", "review-share"};
    for (const char* identifier : toolbar) {
        SCOPED_TRACE(identifier);
        ui::Button* button = barButton(identifier);
        ASSERT_NE(button, nullptr);
        const bool selectAll = identifier == std::string("review-select-all");
        EXPECT_EQ(button->isEnabled(), selectAll);
        EXPECT_DOUBLE_EQ(button->alpha(), selectAll ? 1.0 : 0.4);
    }
    select({0, 1, 4});
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(),
              "Folder " + std::to_string(store->groups()[7]->iden()) + " (3)");
    for (const char* identifier : toolbar)
        EXPECT_TRUE(barButton(identifier)->isEnabled()) << identifier;

    // Large thumbnails two to a row, small ones four, as the screen opened after the setting lays them out.
    for (auto [setting, perRow] : {std::pair{1, 2}, std::pair{0, 4}}) {
        presenter->dismissViewController(false);
        advance(1);
        review.reset();
        defaults().setInteger(setting, keys::previewThumbnail);
        open();
        EXPECT_EQ(thumbnailsPerRow(), perRow) << "thumbnail setting " << setting;
    }
}

TEST_F(ReviewImagesTest, SelectAllTogglesAndABatchKeepsTheBrowsersOrderAndFilters)
{
    auto run = storeRun(3);
    open();
    press("review-select-all");
    EXPECT_EQ(review->picker()->selectedIndexes(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(barButton("review-select-all")->isSelected());   // marked while everything is selected
    press("review-select-all");
    EXPECT_TRUE(review->picker()->selectedIndexes().empty());
    EXPECT_FALSE(barButton("review-select-all")->isSelected());

    std::vector<PreviewEntry> entries{{run[2], nullptr, true}, {run[0], nullptr, false}, {run[1], nullptr, true}};
    const auto& batch = review->populateSelection(&entries);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0]->iden(), run[2]->iden());
    EXPECT_EQ(batch[1]->iden(), run[0]->iden());
    EXPECT_EQ(batch[0]->photoFullPath(), run[2]->photoFullPath());
}

TEST_F(ReviewImagesTest, DeletionRemovesExactlyTheChosenPhotosEvenAfterTheStoreWasReloaded)
{
    auto other = storeRun(2);
    auto run = storeRun(4);
    store->setCurrentGroupIndex(1);
    open();
    select({1, 3});
    store->reloadData();   // the picker's records are now from before the reload
    store->setCurrentGroupIndex(1);
    press("review-delete");
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Delete Images");
    press("Yes");
    advance(1);

    std::vector<int> left;
    for (const auto& photo : store->loadedPhotos())
        left.push_back(photo->iden());
    EXPECT_EQ(left, (std::vector<int>{run[0]->iden(), run[2]->iden()}));
    EXPECT_EQ(store->allPhotos().size(), 4u);
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(popups.back(), "Deleting Selected Photos...");

    // Deleting the rest closes the screen without asking "Finished?" and leaves the other run alone.
    press("review-select-all");
    press("review-delete");
    press("Yes");
    advance(2);
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(store->allPhotos().size(), 2u);
    EXPECT_EQ(captureVisible, std::optional<bool>(true));
}

// Done erases the photos the screen shows, its folder's or every run's, and no photo it never showed: one stored into
// the same run after the screen filled stays, with its run. Done in filter mode, back from the photo browser, erases
// the photos behind it.
TEST_F(ReviewImagesTest, DoneErasesThePhotosShownAndNoneStoredSince)
{
    auto other = storeRun(2);
    auto run = storeRun(3);
    store->setCurrentGroupIndex(1);
    open();
    // A photo of the run stored as the screen shows it.
    ASSERT_TRUE(store->addPhoto(other[0]->photoFullData().value(), {}, {}, {}, false, run[0]->group()));
    select({0});
    review->showFilterPicker();
    select({1});
    review->openFullImagePreview();
    advance(1);
    navigation->popViewController(false);
    advance(1);
    ASSERT_FALSE(review->selectingPhotos());
    press("review-done");
    ASSERT_NE(visibleAlert(), nullptr);
    press("Yes");
    advance(2);
    ASSERT_EQ(store->groups().size(), 2u);
    EXPECT_EQ(store->allPhotos().size(), 3u);
    ASSERT_EQ(store->groups()[1]->subItems().size(), 1u);
    EXPECT_EQ(store->groups()[1]->subItems()[0]->iden(), 4);

    // Every run shown, and one stored after the screen filled.
    store->setCurrentGroupIndex(-1);
    storeRun(1);
    open();
    storeRun(1);
    review->dismissMe(true);
    advance(2);
    ASSERT_EQ(store->allPhotos().size(), 1u);
    EXPECT_EQ(store->allPhotos()[0]->group()->iden(), 4);
    EXPECT_EQ(store->groups().size(), 1u);
}

// Folders on: the single shot's folder is open while the burst's last photos are stored and a lock-screen shot is
// imported. The folder shows its one photo alone under its own title; deleting it empties the review, which closes
// and leaves every other photo. Before, the folder's review took in the other runs' photos, turned into the review
// of every folder once its own was gone, and Done then erased the whole store.
TEST_F(ReviewImagesTest, AFoldersReviewShowsItsOwnPhotosAloneAndClosesOnceItsDeletesEmptyIt)
{
    defaults().setBool(true, keys::createFoldersIsOn);
    storeRun(1);
    auto burst = storeRun(2);
    store->setCurrentGroupIndex(0);
    open();
    const plist::Data photo = burst[0]->photoFullData().value();
    ASSERT_TRUE(store->addPhoto(photo, {}, {}, {}, false, burst[0]->group()));
    storeRun(1);
    NotificationCenter::defaultCenter().post("doneReadingLockedCaptureSessionDirectory");
    advance(1);
    EXPECT_EQ(review->picker()->numberOfItems(), 1u);
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "Folder 1");

    select({0});
    press("review-delete");
    press("Yes");
    advance(2);
    EXPECT_FALSE(review->isVisible());
    EXPECT_EQ(store->allPhotos().size(), 4u);
    ASSERT_EQ(store->groups().size(), 2u);
    EXPECT_EQ(store->groups()[0], burst[0]->group());
}

TEST_F(ReviewImagesTest, AfterTheBrowserDeleteActsOnExactlyWhatTheScreenShowsAsSelected)
{
    auto run = storeRun(4);
    open();
    select({1, 3});
    press("review-preview");   // the browser opens on the two
    advance(1);
    press("browser-back");
    advance(1);
    press("review-select-all");   // not all were selected: everything is
    press("review-select-all");   // and now nothing
    review->picker()->setItemSelected(true, 0);
    review->grid().fullPickerClickedItemAtIndex(*review->picker(), 0);
    advance(1);
    // Whatever the screen goes through before Delete, the selection stays the one the user made.
    review->viewWillAppear(false);
    ASSERT_EQ(review->picker()->selectedIndexes(), (std::vector<int>{0}));
    press("review-delete");
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Delete Image");
    press("Yes");
    advance(1);
    std::vector<int> left;
    for (const auto& photo : store->allPhotos())
        left.push_back(photo->iden());
    EXPECT_EQ(left, (std::vector<int>{run[1]->iden(), run[2]->iden(), run[3]->iden()}));
}

TEST_F(ReviewImagesTest, DoneAndDeleteWaitWhileASaveStillReadsItsPhotos)
{
    auto run = storeRun(6);
    open();
    press("review-select-all");
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(review->savingPhotos());
    // The screen's view is covered; the bars are not part of it and must not take touches either.
    EXPECT_FALSE(navigation->navigationBar().isUserInteractionEnabled());
    EXPECT_FALSE(navigation->toolbar().isUserInteractionEnabled());
    for (const char* identifier : {"review-done", "review-delete"})
        EXPECT_FALSE(ui::EventInjector::pressButton(identifier)) << identifier;
    // Nor does the application's own leaving, or the photo browser's request to delete, reach the photos.
    review->dismissMe(true);
    review->deleteWarning(nullptr);
    EXPECT_EQ(visibleAlert(), nullptr);
    // A batch made anew meanwhile (by the share side or the browser) leaves the run's own list alone.
    const std::vector<PreviewEntry> one{{run[0], nullptr, true}};
    review->populateSelection(&one);
    ASSERT_TRUE(runUntil([&] { return !review->savingPhotos(); }));
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(libraryCount(), 6u);
    EXPECT_EQ(store->allPhotos().size(), 6u);
    EXPECT_TRUE(navigation->navigationBar().isUserInteractionEnabled());

    // Once saved, Done erases as before.
    press("review-done");
    press("Yes");
    advance(2);
    EXPECT_TRUE(store->allPhotos().empty());
}

// The photos take the whole screen each time the screen appears, also after a screen above it showed the status bar.
TEST_F(ReviewImagesTest, TheStatusBarIsHiddenEachTimeTheScreenAppears)
{
    storeRun(2);
    ui::Application::shared().setStatusBarHidden(false);
    open();
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    press("review-select-all");
    press("review-preview");
    advance(1);
    ui::Application::shared().setStatusBarHidden(false);
    press("browser-back");
    advance(1);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(ReviewImagesTest, BackWithFoldersOnReturnsToTheLibraryElseClosesAndShowsTheCamera)
{
    storeRun(2);
    defaults().setBool(false, keys::createFoldersIsOn);
    open();
    press("review-back");
    advance(2);
    EXPECT_EQ(captureVisible, std::optional<bool>(true));
    EXPECT_FALSE(review->isVisible());

    captureVisible.reset();
    defaults().setBool(true, keys::createFoldersIsOn);
    auto library = std::make_shared<ui::ViewController>();
    navigation = std::make_shared<ui::NavigationController>(library);
    presenter->presentViewController(navigation, false);
    advance(1);
    review->aeSetupView(true);
    navigation->pushViewController(review, false);
    advance(1);
    review->backClicked();
    advance(2);
    EXPECT_EQ(navigation->topViewController(), library.get());
    EXPECT_FALSE(captureVisible.has_value());
}

// The grid stops at the screen's bars, so the first row's top and the last row's badges are in reach, and the
// picker shows no bar of its own, not even while the movie options hide the screen's bars.
TEST_F(ReviewImagesTest, TheGridLiesBetweenTheBarsWithoutABarOfItsOwn)
{
    storeRun(30);
    open();
    const auto& table = review->picker()->pickerView().holder();
    auto inWindow = [](const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
    ASSERT_FALSE(navigation->navigationBar().isHidden());
    ASSERT_FALSE(navigation->toolbar().isHidden());
    EXPECT_EQ(inWindow(table).minY(), inWindow(navigation->navigationBar()).maxY());
    EXPECT_EQ(inWindow(table).maxY(), inWindow(navigation->toolbar()).minY());
    for (bool barsHidden : {false, true}) {
        navigation->setNavigationBarHidden(barsHidden);
        navigation->setToolbarHidden(barsHidden);
        advance(1);
        for (const char* own : {"pickerClose", "pickerThumbSize"})
            EXPECT_FALSE(ui::EventInjector::findView(own)) << own << (barsHidden ? " without the bars" : "");
    }
    EXPECT_EQ(inWindow(table), ui::Screen::main().bounds());
}

TEST_F(ReviewImagesTest, TurningThePhoneSetsTheColumnsAndTheGridSpansTheTurnedScreen)
{
    storeRun(12);
    struct Case {
        int64_t thumbnails;
        int portrait;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 2}}) {
        SCOPED_TRACE(c.thumbnails);
        defaults().setInteger(c.thumbnails, keys::previewThumbnail);
        review.reset();
        open();
        auto gridInWindow = [&] {
            const auto& table = review->picker()->pickerView().holder();
            return table.convertRectTo(table.bounds(), nullptr);
        };
        EXPECT_EQ(thumbnailsPerRow(), c.portrait);
        ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
        advance(1);
        // The turned screen's wider rows hold more thumbnails than the upright ones.
        EXPECT_GT(thumbnailsPerRow(), c.portrait);
        EXPECT_EQ(gridInWindow(), (Rect{0, 44, 852, 393 - 88}));
        ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
        advance(1);
        EXPECT_EQ(thumbnailsPerRow(), c.portrait);
        EXPECT_EQ(gridInWindow(), (Rect{0, 44, 393, 852 - 88}));
        navigation->dismissViewController(false);
        advance(1);
    }
}

// The hidden grid of the nib reports the thumbnails' column width of the idiom and the size chosen, as it stood at
// the last full set-up, and the columns of the screen as it stands.
TEST_F(ReviewImagesTest, TheNibsHiddenGridReportsTheCellSizeOfTheIdiomAndTheThumbnailsChosen)
{
    storeRun(2);
    struct Case {
        const char* machine;
        int64_t thumbnails;
        double cellSize;
        int64_t columns;
    };
    for (const Case& c : {Case{"iPhone15,2", 0, 80, 4}, Case{"iPhone15,2", 1, 160, 2}, Case{"iPad13,8", 0, 128, 6},
                          Case{"iPad13,8", 1, 256, 3}}) {
        SCOPED_TRACE(testing::Message() << c.machine << " " << c.thumbnails);
        usePhone(c.machine);
        defaults().setInteger(c.thumbnails, keys::previewThumbnail);
        review.reset();
        open();
        EXPECT_DOUBLE_EQ(review->cellSize(), c.cellSize);
        EXPECT_EQ(review->numberOfColumns(), c.columns);
        // A setting changed while the screen is up counts from the next set-up on.
        defaults().setInteger(1 - c.thumbnails, keys::previewThumbnail);
        EXPECT_DOUBLE_EQ(review->cellSize(), c.cellSize);
        navigation->dismissViewController(false);
        advance(1);
    }
}

// The four titles of the toolbar stand on one line under their symbols, on the smallest phone as on the default
// one, upright and sideways.
TEST_F(ReviewImagesTest, TheToolbarsTitlesStandOnOneLine)
{
    storeRun(2);
    for (const char* machine : {"iPhone15,2", "iPhone4,1"})
        for (auto held : {ui::DeviceOrientation::Portrait, ui::DeviceOrientation::LandscapeLeft}) {
            SCOPED_TRACE(testing::Message() << machine << " held " << int(held));
            usePhone(machine);
            review.reset();
            open();
            ui::EventInjector::rotateDevice(held);
            advance(1);
            std::vector<Rect> titles, images;
            for (const char* identifier : {"review-select-all", "review-preview", "review-delete", "review-share"}) {
                ui::Button* button = barButton(identifier);
                ASSERT_NE(button, nullptr) << identifier;
                button->layoutIfNeeded();
                titles.push_back(button->titleLabel().convertRectTo(button->titleLabel().bounds(), nullptr));
                images.push_back(button->imageView().convertRectTo(button->imageView().bounds(), nullptr));
            }
            for (size_t i = 1; i < titles.size(); ++i) {
                EXPECT_NEAR(titles[i].midY(), titles[0].midY(), 0.01) << i;
                EXPECT_NEAR(images[i].midY(), images[0].midY(), 0.01) << i;
            }
            navigation->dismissViewController(false);
            ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
            advance(1);
        }
}

// Deleting every photo of a folder returns to the Library, whose bar then shows the Library's own title.
TEST_F(ReviewImagesTest, DeletingAWholeFolderReturnsToTheLibraryUnderItsOwnTitle)
{
    storeRun(2);
    storeRun(1);
    defaults().setBool(true, keys::createFoldersIsOn);
    auto library = std::make_shared<ui::ViewController>();
    library->setTitle("Library");
    navigation = std::make_shared<ui::NavigationController>(library);
    presenter->presentViewController(navigation, false);
    advance(1);
    store->setCurrentGroupIndex(0);
    review = std::make_shared<ReviewImages>("reviewImages", host(), std::make_shared<CatalogueReviewFilters>(), *store);
    review->aeSetupView(true);
    navigation->pushViewController(review, false);
    advance(1);
    press("review-select-all");
    press("review-delete");
    press("Yes");
    advance(2);
    ASSERT_EQ(navigation->topViewController(), library.get());
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "Library");
    EXPECT_EQ(store->allPhotos().size(), 1u);
}

// Saving ------------------------------------------------------------------------------------------------------

TEST_F(ReviewImagesTest, PreviewAskedForWhileTheScreenIsStillComingInOpensOnceItIsIn)
{
    storeRun(3);
    review = std::make_shared<ReviewImages>("reviewImages", host(), std::make_shared<CatalogueReviewFilters>(), *store);
    review->aeSetupView(true);
    review->updateWithFolderContents(false);
    navigation = std::make_shared<ui::NavigationController>(review);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    presenter->presentViewController(navigation, true);   // as the camera opens it: animated
    select({0, 2});
    review->previewPhotos();
    advance(1);
    const auto& browser = review->photoBrowser();
    ASSERT_EQ(navigation->topViewController(), browser.get());
    EXPECT_TRUE(browser->isAppeared());
    EXPECT_EQ(browser->view().window(), window.get());
    EXPECT_EQ(browser->barTitle(), "1 of 2");
}

TEST_F(ReviewImagesTest, TheQuickSaveHintShowsOnceOverTheReviewOpenedFromTheCamera)
{
    defaults().setBool(false, keys::hasShownLongPressAlert);
    storeRun(2);
    open();   // presented by the camera: the view loads before it is in the window
    auto* hint = dynamic_cast<ui::AlertController*>(navigation->presentedViewController());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->title(), "Quick Save");
    EXPECT_TRUE(defaults().boolForKey(keys::hasShownLongPressAlert));
    // Shown again (back from the browser), the screen does not show it a second time.
    navigation->dismissViewController(false);
    advance(1);
    select({0});
    press("review-preview");
    advance(1);
    navigation->popViewController(false);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), review.get());
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(ReviewImagesTest, PlainPhotosAreSavedStampedWithTheirCaptureMetadata)
{
    defaults().setBool(true, keys::timestamps);
    auto run = storeRun(3);
    open();
    press("review-select-all");
    review->saveImagesToCameraRoll();   // an empty batch takes the selection without asking
    EXPECT_FALSE(review->saveAlertView()->isVisible());
    ASSERT_TRUE(runUntil([&] { return libraryCount() == 3 && !review->savingPhotos(); }));
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(popups.front(), "Saving 3 Photos to Camera Roll");
    EXPECT_EQ(review->savedInLastRun(), 3u);

    const auto assets = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
    const auto bytes = files::readFile(assets.front().resources.front().fileURL, kTestFileBytes).value();
    const plist::Dict properties = copyImageProperties(bytes).value();
    EXPECT_EQ(stringIn(properties, IP::ExifDictionary, "qxZT-Time"), "1704067200.250");
    EXPECT_EQ(stringIn(properties, IP::TIFFDictionary, IP::TIFFMake), "Tessaro");
    EXPECT_EQ(stringIn(properties, IP::TIFFDictionary, IP::TIFFModel), "Zentrix");
    EXPECT_FALSE(stringIn(properties, IP::ExifDictionary, IP::ExifDateTimeOriginal).empty());
}

// The saved pixels are the stored photo's with its capture time's stamp drawn on (re-encoding alone moves a pixel
// by a few tens of levels at the stamp's sharp edges, a missing or wrong stamp by far more).
TEST_F(ReviewImagesTest, APlainSaveCarriesTheDateStampOfItsCaptureTime)
{
    defaults().setBool(true, keys::timestamps);
    auto run = storeRun(1, 1704067200.25);
    open();
    select({0});
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(runUntil([&] { return libraryCount() == 1 && !review->savingPhotos(); }));
    const auto path = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().front().resources.front().fileURL;
    const Image saved = Image::withContentsOfFile(path).value();
    const Image stored = Image::decode(run[0]->photoFullData().value()).value();
    const Image stamp = DrawWatermark::imageFromImageReplacing(stored, 1704067200.25);
    const Image otherDay = DrawWatermark::imageFromImageReplacing(stored, 1704067200.25 + 86400 * 40);
    // Where the stamp of the capture time changes the picture, or another day's would, the saved pixels are the
    // capture time's stamp's.
    const Bitmap& a = **saved.bitmap();
    const Bitmap& right = **stamp.bitmap();
    const Bitmap& plain = **stored.bitmap();
    const Bitmap& wrong = **otherDay.bitmap();
    ASSERT_EQ(a.pixels.size(), right.pixels.size());
    int marked = 0, likeTheStamp = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int toRight = std::abs(int(a.pixels[i]) - int(right.pixels[i]));
        const int toPlain = std::abs(int(a.pixels[i]) - int(plain.pixels[i]));
        const int toWrong = std::abs(int(a.pixels[i]) - int(wrong.pixels[i]));
        if (std::abs(int(right.pixels[i]) - int(plain.pixels[i])) > 30
            || std::abs(int(right.pixels[i]) - int(wrong.pixels[i])) > 30) {
            ++marked;
            likeTheStamp += toRight < toPlain && toRight < toWrong ? 1 : 0;
        }
    }
    ASSERT_GT(marked, 20);
    EXPECT_GT(likeTheStamp * 2, marked);   // most: re-encoding blurs the stamp's edges
}

TEST_F(ReviewImagesTest, ExiftoolReadsTheRewrittenMetadata)
{
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed (scripts/install-deps)";
    auto run = storeRun(1);
    open();
    select({0});
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(runUntil([&] { return libraryCount() == 1 && !review->savingPhotos(); }));
    const auto path = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().front().resources.front().fileURL;
    const std::string out = (home() / "exif.txt").string();
    ASSERT_EQ(std::system(("exiftool -s -Make -Model -Orientation -n " + path.string() + " > " + out).c_str()), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Make                            : Tessaro"), std::string::npos) << text;
    EXPECT_NE(text.find("Model                           : Zentrix"), std::string::npos) << text;
    EXPECT_NE(text.find("Orientation                     : 1"), std::string::npos) << text;
}

// A live photo's movie goes on to the library only when the camera could have written it: one that is empty, text,
// cut short, declares four billion samples in a few bytes, or is a sparse file larger than any live movie (never read
// whole) is named in a line with why and left behind, and its intact photo is saved alone, as the person asked.
TEST_F(ReviewImagesTest, ALivePhotosDamagedMovieIsLeftBehindAndItsPhotoSavedAlone)
{
    auto box = [](const std::string& type, const std::string& content) {
        const uint32_t size = uint32_t(8 + content.size());
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char(size >> shift);
        return bytes + type + content;
    };
    // Version and flags, a common sample size of 0, then the count: entries the box does not hold.
    const std::string stsz = box("stsz", std::string(8, '\0') + "\xf0" + std::string(3, '\0'));
    const std::string crafted = box("ftyp", std::string("qt  \0\0\0\0qt  ", 12))
        + box("moov", box("trak", box("mdia", box("minf", box("stbl", stsz)))));
    const plist::Data whole = testlivemovie::writeLiveMovie(home() / "whole.mov");
    struct Case {
        const char* what;
        plist::Data movie;
        uint64_t sparseBytes;   // a hole making the file this long
        const char* why;
    };
    const Case cases[] = {
        {"empty", {}, 0, "it is empty"},
        {"text", {'m', 'o', 'v', 'i', 'e'}, 0, "cannot open movie"},
        {"cut to a third", plist::Data(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 3)), 0,
         "cannot open movie"},
        {"declaring more samples than it holds", plist::Data(crafted.begin(), crafted.end()), 0,
         ": the movie's \"stsz\" box declares"},
        {"a sparse 2 GB file", whole, uint64_t(2) << 30, "more than any live photo's movie takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = libraryCount();
        auto run = storeRun(1);
        ASSERT_TRUE(files::writeAtomically(run[0]->livePhotoPath(), c.movie));
        if (c.sparseBytes)
            std::filesystem::resize_file(run[0]->livePhotoPath(), c.sparseBytes);
        LogCapture log;
        review.reset();
        open();
        select({int(store->loadedPhotos().size()) - 1});
        review->populateSelection(nullptr);
        review->saveImagesToCameraRoll();
        press("YES");
        ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));

        const auto assets = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
        ASSERT_EQ(assets.size(), before + 1);
        ASSERT_EQ(assets.back().resources.size(), 1u);
        EXPECT_EQ(assets.back().resources[0].type, photos::ResourceType::Photo);
        EXPECT_EQ(files::readFile(assets.back().resources[0].fileURL, kTestFileBytes).valueOr({}),
                  run[0]->photoFullData().value());
        EXPECT_TRUE(log.containsPart(run[0]->livePhotoPath().string())) << c.what;
        EXPECT_TRUE(log.containsPart(c.why)) << c.what;
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        presenter->dismissViewController(false);
        advance(1);
    }
}

// RAW, live and portrait photos go to the library as captured, stamp setting or not: a RAW photo as its DNG alone,
// the bytes the camera wrote with the camera's own maker and model (the auto-save's rewrite is its own), whether or
// not its second name "raw.dng" is there; the live photo with its movie; the portrait photo's own bytes. Before, a
// RAW photo was told by "raw.dng" alone, its DNG rewritten as "Tessaro Zentrix", and one without that name could
// never be saved ("their files are damaged").
TEST_F(ReviewImagesTest, PhotosWithACompanionAreSavedAsCaptured)
{
    defaults().setBool(true, keys::timestamps);
    using Resources = std::vector<std::pair<photos::ResourceType, plist::Data>>;
    const plist::Data dng = testdng::writeDng(900), dngWithoutItsSecondName = testdng::writeDng(1200);
    auto run = storeRun(4);
    const plist::Data live = run[1]->photoFullData().value();
    const plist::Data portrait = run[2]->photoFullData().value();
    ASSERT_TRUE(files::writeAtomically(run[0]->photoFullPath(), dng));
    std::filesystem::create_hard_link(run[0]->photoFullPath(), run[0]->rawPhotoPath());
    const plist::Data movie = testlivemovie::writeLiveMovie(run[1]->livePhotoPath());
    ASSERT_TRUE(files::writeAtomically(run[2]->portraitPhotoPath(), portrait));
    ASSERT_TRUE(files::writeAtomically(run[3]->photoFullPath(), dngWithoutItsSecondName));
    open();
    select({0, 1, 2, 3});
    review->populateSelection(nullptr);
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(review->saveAlertView()->isVisible());
    EXPECT_EQ(review->saveAlertView()->title(), "Save Images To Roll");
    press("YES");
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    EXPECT_EQ(review->savedInLastRun(), 4u);
    ASSERT_EQ(libraryCount(), 4u);

    std::vector<Resources> saved;
    for (const photos::Asset& asset : photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets()) {
        saved.emplace_back();
        for (const auto& resource : asset.resources)
            saved.back().emplace_back(resource.type, files::readFile(resource.fileURL, kTestFileBytes).value());
    }
    const std::vector<Resources> expected{
        {{photos::ResourceType::Photo, dng}},
        {{photos::ResourceType::Photo, live}, {photos::ResourceType::PairedVideo, movie}},
        {{photos::ResourceType::Photo, portrait}},
        {{photos::ResourceType::Photo, dngWithoutItsSecondName}},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(std::find(saved.begin(), saved.end(), expected[i]), saved.end()) << "photo " << i;

    for (const photos::Asset& asset : photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets()) {
        const std::filesystem::path file = asset.resources.front().fileURL;
        if (file.extension() != ".DNG")
            continue;
        const std::string out = (home() / "exif.txt").string();
        ASSERT_EQ(std::system(("exiftool -s -Make -Model -DNGVersion -n '" + file.string() + "' > " + out).c_str()), 0);
        std::ifstream in(out);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("Make                            : ") + testdng::kMake), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("Model                           : ") + testdng::kModel), std::string::npos)
            << text;
        EXPECT_NE(text.find("DNGVersion                      : 1 4 0 0"), std::string::npos) << text;
        EXPECT_EQ(std::system(("raw-identify '" + file.string() + "' | grep -q '" + testdng::kMake + " "
                               + testdng::kModel + "'")
                                  .c_str()),
                  0)
            << "libraw names the phone";
    }
}

TEST_F(ReviewImagesTest, LibraryErrorsEndTheBatchWithTheirAlertAndNoCompletionForTheBrowser)
{
    struct Case {
        int code;
        const char* title;
    };
    for (auto [code, title] : std::initializer_list<Case>{{photos::AccessUserDenied, "Privacy Access Denied"},
                                                          {photos::DataUnavailable, "Error"},
                                                          {photos::WriteDiskSpace, "Error"},
                                                          {photos::WriteFailed, "Error"}}) {
        SCOPED_TRACE(code);
        const auto expected = ReviewImages::saveErrorAlert(code);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(expected->first, title);
    }
    EXPECT_NE(ReviewImages::saveErrorAlert(photos::WriteDiskSpace)->second.find("not enough disk space"),
              std::string::npos);

    auto run = storeRun(3);
    open();
    review->setShareSide(std::make_shared<SaveOnlyShareSide>());
    int saved = 0;
    photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting(
        [&saved](const std::filesystem::path& to) -> Result<void> {
            if (to.filename() == "index.plist" || to.extension() == ".plist")
                return {};
            if (saved++ == 1)
                return makeError("No space left on device", ENOSPC);
            return {};
        });
    int completions = 0;
    const auto completion = browsernotes::observeSaveDeleteCompleted([&] { ++completions; });
    review->openFullImagePreview();
    advance(1);
    const auto browser = review->photoBrowser();
    std::vector<PreviewEntry> entries{{run[0], nullptr, true}, {run[1], nullptr, true}, {run[2], nullptr, true}};
    browser->setArrayPhotos(entries);
    browser->saveAllSelectedPhotos();   // the review screen hands the batch to the share side...
    EXPECT_TRUE(review->isSaveNotif());
    advance(1);
    press("Save to Camera Roll");   // ...whose own activity comes back to save
    press("YES");
    ASSERT_TRUE(runUntil([&] { return !review->savingPhotos() && visibleAlert(); }));
    EXPECT_EQ(visibleAlert()->message(),
              "1 of 3 photos are saved to your camera roll.\n"
                  + ReviewImages::saveErrorAlert(photos::WriteDiskSpace)->second);
    EXPECT_EQ(libraryCount(), 1u);
    EXPECT_FALSE(review->isSaveNotif());
    EXPECT_EQ(completions, 0);
    // The browser, which waits for that completion, keeps its entries.
    EXPECT_EQ(navigation->topViewController(), browser.get());
    EXPECT_EQ(browser->arrayPhotos().size(), 3u);
}

// A quit lets the batch finish before the process goes on to end, so that no save step is left to run while it
// exits.
TEST_F(ReviewImagesTest, AQuitLetsTheRunningBatchFinishFirst)
{
    storeRun(4);
    open();
    select({0, 1, 2, 3});
    review->populateSelection(nullptr);
    review->saveImagesToCameraRoll();
    press("YES");
    ASSERT_TRUE(review->saveRunning());
    // A quit runs on the real clock, as the process does: the pauses between plain photos take their 0.1 s.
    const double now = dispatch::RunLoop::main().now();
    dispatch::RunLoop::main().useRealClock();
    NotificationCenter::defaultCenter().post(ui::ApplicationWillTerminateNotification);
    dispatch::RunLoop::main().useManualClock(now);
    EXPECT_FALSE(review->saveRunning());
    EXPECT_EQ(libraryCount(), 4u);
    EXPECT_EQ(review->savedInLastRun(), 4u);
}

// A batch cut short by a full disk says how many of its photos were saved; saving the same selection again once
// there is room saves only the rest, and a third time nothing, so the library holds each photo once.
TEST_F(ReviewImagesTest, SavingAgainAfterAFullDiskSavesOnlyWhatTheLibraryLacks)
{
    storeRun(10);
    open();
    int written = 0;
    photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting(
        [&written](const std::filesystem::path& to) -> Result<void> {
            if (to.extension() == ".plist")
                return {};
            if (++written > 2)
                return makeError("No space left on device", ENOSPC);
            return {};
        });
    press("review-select-all");
    // Each save ends with its alert, shown before the save stops running: a save that ends without one fails here,
    // not at the hang limit.
    auto saveSelection = [&] {
        review->populateSelection(nullptr);
        review->savePhotos();
        return runUntil([&] { return !review->saveRunning(); }) && visibleAlert();
    };
    ASSERT_TRUE(saveSelection());
    EXPECT_EQ(libraryCount(), 2u);
    EXPECT_EQ(visibleAlert()->message().rfind("2 of 10 photos are saved to your camera roll.\n", 0), 0u)
        << visibleAlert()->message();
    press("OK");

    photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
    review->populateSelection(nullptr);
    review->savePhotos();
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    EXPECT_EQ(libraryCount(), 10u);
    EXPECT_EQ(review->savedInLastRun(), 8u);

    ASSERT_TRUE(saveSelection());
    EXPECT_EQ(visibleAlert()->title(), "Already Saved");
    EXPECT_EQ(visibleAlert()->message(), "These photos are already in your camera roll.");
    EXPECT_EQ(libraryCount(), 10u);
    advance(2);
    EXPECT_EQ(visibleAlert(), nullptr);
}

// A screen and a store made anew over the same folders, as after a restart or a kill: nothing of the earlier
// screen's memory is left.
class ReviewSavingAgainTest : public ReviewScreenTest {
protected:
    void restart()
    {
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        if (navigation)
            presenter->dismissViewController(false);
        advance(1);
        review.reset();
        navigation.reset();
        store = std::make_unique<PhotoManager>(home() / "photos");
        store->reloadData();
        open();
    }
    // Saves the store's photos (or those given), each through `filter`, as the photo browser hands them over.
    void save(const std::shared_ptr<FilterItem>& filter, std::vector<std::shared_ptr<PhotoItem>> photos = {})
    {
        std::vector<PreviewEntry> entries;
        for (const auto& photo : photos.empty() ? store->allPhotos() : photos)
            entries.push_back({photo, filter, true});
        review->populateSelection(&entries);
        review->savePhotos();
        ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    }
    // The capture screen's auto-save of `photos`, after those it keeps for another try, to its end.
    void autoSave(const std::vector<std::shared_ptr<PhotoItem>>& photos)
    {
        for (const auto& photo : photos)
            autoSaver.enqueue(photo);
        autoSaveEnded = false;
        autoSaver.start();
        ASSERT_TRUE(runUntil([&] { return autoSaveEnded; }));
    }
    // The library takes `files` more photo files, then is full.
    static void fullAfter(int files)
    {
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting(
            [left = std::make_shared<int>(files)](const std::filesystem::path& to) -> Result<void> {
                if (to.extension() == ".plist" || (*left)-- > 0)
                    return {};
                return makeError("No space left on device", ENOSPC);
            });
    }

    bool autoSaveEnded = false;
    PhotoAutoSaver autoSaver{PhotoAutoSaver::Panel{[](size_t) {}, [this] { autoSaveEnded = true; },
                                                   [](const std::string&, const std::string&) {}}};
};

// A save cut short by a full library and done again by the screen of a new process saves only what the library
// lacks, plain or through a filter: the record of what was saved is in the store, not in the screen's memory. A
// third save adds nothing.
TEST_F(ReviewSavingAgainTest, AfterARestartOnlyWhatTheLibraryLacksIsSaved)
{
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "plain");
        ASSERT_TRUE(store->removeAll());
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        std::filesystem::remove_all(paths::photoLibrary());
        storeRun(5);
        const std::shared_ptr<FilterItem> filter = filtered ? FilterManager::instance().allFilters().at(1) : nullptr;
        restart();
        fullAfter(2);
        ASSERT_NO_FATAL_FAILURE(save(filter));
        EXPECT_EQ(libraryCount(), 2u);

        restart();
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        ASSERT_NO_FATAL_FAILURE(save(filter));
        EXPECT_EQ(review->savedInLastRun(), 3u);
        EXPECT_EQ(libraryCount(), 5u);

        restart();
        ASSERT_NO_FATAL_FAILURE(save(filter));
        EXPECT_EQ(review->savedInLastRun(), 0u);
        EXPECT_EQ(libraryCount(), 5u);
    }
}

// Photos saved and then deleted from the library are saved again by the next save, in the same process or the
// next; each save gives the library each photo once.
TEST_F(ReviewSavingAgainTest, PhotosDeletedFromTheLibraryAreSavedAgain)
{
    storeRun(3);
    open();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    ASSERT_EQ(libraryCount(), 3u);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "in the same process");
        std::filesystem::remove_all(paths::photoLibrary());
        ASSERT_EQ(libraryCount(), 0u);
        if (restarted)
            restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 3u);
        EXPECT_EQ(libraryCount(), 3u);
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 0u);
        EXPECT_EQ(libraryCount(), 3u);
    }
}

// A photo whose file a person took out of the library's folder is no longer in the library: the next save, after a
// restart, saves that photo alone, and the library counts what its folder holds.
TEST_F(ReviewSavingAgainTest, APhotoWhoseFileWasTakenOutOfTheLibraryIsSavedAgain)
{
    ASSERT_NO_FATAL_FAILURE(autoSave(storeRun(5)));
    ASSERT_EQ(libraryCount(), 5u);
    ASSERT_TRUE(std::filesystem::remove(paths::photoLibrary() / "IMG_0002.JPG"));
    EXPECT_EQ(libraryCount(), 4u);

    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 1u);
    EXPECT_EQ(libraryCount(), 5u);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(paths::photoLibrary()))
        files += entry.path().extension() == ".JPG";
    EXPECT_EQ(files, 5u);
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    EXPECT_EQ(libraryCount(), 5u);
}

// A library put back in place from a copy taken before its last photos were auto-saved ("cp -a copy/. library/": its
// files written over in place, their times and the folder's kept, the files of the last photos left as they are)
// holds what it lists: the review's save after a restart adds no photo a second time.
TEST_F(ReviewSavingAgainTest, ALibraryPutBackFromAnEarlierCopySavesNoPhotoTwice)
{
    const std::string library = paths::photoLibrary().string(), copy = (home() / "library copy").string();
    ASSERT_NO_FATAL_FAILURE(autoSave(storeRun(5)));
    ASSERT_EQ(std::system(("cp -a '" + library + "' '" + copy + "'").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(autoSave(storeRun(5, 1704070800.25)));
    ASSERT_EQ(std::system(("cp -a '" + copy + "/.' '" + library + "/'").c_str()), 0);
    EXPECT_EQ(libraryCount(), 10u);

    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    EXPECT_EQ(libraryCount(), 10u);
}

// Photos auto-saved and then renamed by hand in the library's folder, one to a higher number and one in lower case,
// are still the library's: the review's save after a restart adds neither a second time.
TEST_F(ReviewSavingAgainTest, PhotosRenamedInTheLibraryFolderAreNotSavedAgain)
{
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(autoSave(storeRun(5)));
    fs::rename(paths::photoLibrary() / "IMG_0003.JPG", paths::photoLibrary() / "IMG_0099.JPG");
    fs::rename(paths::photoLibrary() / "IMG_0004.JPG", paths::photoLibrary() / "img_0004.jpg");
    EXPECT_EQ(libraryCount(), 5u);

    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    EXPECT_EQ(libraryCount(), 5u);
}

// Only the library's own word makes a photo saved: a record copied from another photo names that photo's asset,
// and a line of the library's additions giving one photo's file another photo's asset identifier makes neither
// photo saved that is not. Each photo ends in the library once.
TEST_F(ReviewSavingAgainTest, ARecordNamingAnotherPhotosAssetSavesNothingInItsPlace)
{
    namespace fs = std::filesystem;
    const auto copyRecord = [](const std::shared_ptr<PhotoItem>& a, const std::shared_ptr<PhotoItem>& b) {
        fs::copy_file(a->photoPathWithType(photofiles::kSavedToLibrary),
                      b->photoPathWithType(photofiles::kSavedToLibrary), fs::copy_options::overwrite_existing);
    };
    // B's save failed for space, and a line before A's in the additions gives A's file B's identifier.
    const auto giveAsFileToB = [this](const std::shared_ptr<PhotoItem>& a, const std::shared_ptr<PhotoItem>& b) {
        fullAfter(0);
        ASSERT_NO_FATAL_FAILURE(save(nullptr, {b}));
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        const std::string assetOfB = photolibraryrecord::handedAs(*b, photolibraryrecord::kUnfiltered).value();
        plist::Value record = photos::libraryindex::read(paths::photoLibrary()).value().records.at(0);
        record.dictPtr()->at("localIdentifier") = assetOfB;
        const plist::Data line =
            plist::serialize(plist::Dict{{"highestNumber", 1}, {"assets", plist::Array{record}}}, plist::Format::Binary)
                .value();
        const fs::path additions = paths::photoLibrary() / photos::libraryindex::kAdditionsFileName;
        const plist::Data lines = files::readFile(additions, kTestFileBytes).value();
        std::string text(lines.begin(), lines.end());
        text.insert(text.find('\n') + 1, base64::encode(line) + "\n");
        ASSERT_TRUE(files::writeAtomically(additions, plist::Data(text.begin(), text.end())));
    };
    using Craft = std::function<void(const std::shared_ptr<PhotoItem>&, const std::shared_ptr<PhotoItem>&)>;
    for (const auto& [what, craft] : {std::pair<const char*, Craft>{"B's record copied from A's", copyRecord},
                                      std::pair<const char*, Craft>{"A's file given B's asset", giveAsFileToB}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(store->removeAll());
        fs::remove_all(paths::photoLibrary());
        const auto run = storeRun(2);
        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr, {run[0]}));
        ASSERT_EQ(libraryCount(), 1u);
        ASSERT_NO_FATAL_FAILURE(craft(run[0], run[1]));

        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 1u);
        std::set<double> taken;
        for (const photos::Asset& asset : photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets())
            taken.insert(asset.creationDate);
        EXPECT_EQ(taken.size(), 2u) << "each photo once";
        EXPECT_EQ(libraryCount(), 2u);
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 0u);
    }
}

// A photo is saved once in each form the library gets: a photo carried as captured (here a portrait) once whatever
// filter it is saved through; a plain one again with the date stamp, which changes its picture.
TEST_F(ReviewSavingAgainTest, EachFormOfAPhotoIsSavedOnce)
{
    auto run = storeRun(2);
    ASSERT_TRUE(files::writeAtomically(run[0]->portraitPhotoPath(), run[0]->photoFullData().value()));
    open();
    const std::shared_ptr<FilterItem> filter = FilterManager::instance().allFilters().at(1);
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(libraryCount(), 2u);
    ASSERT_NO_FATAL_FAILURE(save(filter));   // the portrait as captured again, the plain photo filtered
    EXPECT_EQ(review->savedInLastRun(), 1u);
    defaults().setBool(true, keys::timestamps);
    ASSERT_NO_FATAL_FAILURE(save(nullptr));   // the plain photo stamped
    EXPECT_EQ(review->savedInLastRun(), 1u);
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    EXPECT_EQ(libraryCount(), 4u);
}

// Photos auto-saved at capture are left out of the review's save in the form the auto-save gave the library, found
// by their records after a restart: nothing new is saved and the person is told. A save through a filter is another
// picture and is saved, as is a portrait the auto-save stamped, which the review saves as captured, unstamped.
TEST_F(ReviewSavingAgainTest, PhotosAutoSavedAtCaptureAreSavedFromTheReviewOnlyInAnotherForm)
{
    const std::shared_ptr<FilterItem> filter = FilterManager::instance().allFilters().at(1);
    for (const bool timestamps : {false, true}) {
        SCOPED_TRACE(timestamps ? "stamped" : "unstamped");
        ASSERT_TRUE(store->removeAll());
        std::filesystem::remove_all(paths::photoLibrary());
        defaults().setBool(timestamps, keys::timestamps);
        const auto run = storeRun(3);
        ASSERT_TRUE(files::writeAtomically(run[0]->portraitPhotoPath(), run[0]->photoFullData().value()));
        ASSERT_NO_FATAL_FAILURE(autoSave(run));
        ASSERT_EQ(libraryCount(), 3u);

        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), timestamps ? 1u : 0u);
        if (!timestamps) {
            ASSERT_NE(visibleAlert(), nullptr);
            EXPECT_EQ(visibleAlert()->title(), "Already Saved");
            EXPECT_EQ(visibleAlert()->message(), "These photos are already in your camera roll.");
        }
        ASSERT_NO_FATAL_FAILURE(save(filter));   // the plain photos filtered; the portrait is as captured again
        EXPECT_EQ(review->savedInLastRun(), 2u);
        EXPECT_EQ(libraryCount(), timestamps ? 6u : 5u);
    }
}

// A live photo auto-saved at capture went to the library as its still alone, as every photo goes from there: the
// review's save finds the photo there and says so, so that the library holds it once. Taken out of the library, it
// is saved with its movie, and the auto-save then takes the live photo for its own.
TEST_F(ReviewSavingAgainTest, ALivePhotoAutoSavedAsItsStillIsInTheLibraryOnce)
{
    const auto run = storeRun(2);
    const plist::Data movie = testlivemovie::writeLiveMovie(run[0]->livePhotoPath());
    ASSERT_NO_FATAL_FAILURE(autoSave(run));
    ASSERT_EQ(libraryCount(), 2u);

    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Already Saved");
    EXPECT_EQ(visibleAlert()->message(), "These photos are already in your camera roll.");
    EXPECT_EQ(libraryCount(), 2u);

    ASSERT_TRUE(std::filesystem::remove(
        photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().at(0).resources.at(0).fileURL));
    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 1u);
    const auto assets = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    ASSERT_EQ(assets.back().resources.size(), 2u);
    EXPECT_EQ(assets.back().resources[1].type, photos::ResourceType::PairedVideo);
    EXPECT_EQ(files::readFile(assets.back().resources[1].fileURL, kTestFileBytes).valueOr({}), movie);

    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    ASSERT_NO_FATAL_FAILURE(autoSave(store->allPhotos()));
    EXPECT_EQ(libraryCount(), 2u);
}

// A capture time edited in a photo's metadata after the photo was saved leaves it saved: its record keeps what the
// library was handed. Saved from the review or by the auto-save, a save after a restart saves nothing again.
TEST_F(ReviewSavingAgainTest, ACaptureTimeEditedSinceTheSaveLeavesThePhotoSaved)
{
    for (const bool autoSaved : {false, true}) {
        SCOPED_TRACE(autoSaved ? "auto-saved" : "saved from the review");
        ASSERT_TRUE(store->removeAll());
        std::filesystem::remove_all(paths::photoLibrary());
        const auto run = storeRun(3);
        restart();
        if (autoSaved) {
            ASSERT_NO_FATAL_FAILURE(autoSave(run));
        } else {
            ASSERT_NO_FATAL_FAILURE(save(nullptr));
        }
        ASSERT_EQ(libraryCount(), 3u);
        for (const auto& photo : run) {
            plist::Dict metadata = photo->photoMetadata().value();
            metadata[photofiles::kMetadataTimeKey] = metadata[photofiles::kMetadataTimeKey].numberOr(0) - 3600;
            ASSERT_TRUE(
                plist::writeFile(photo->photoPathWithType(photofiles::kMetadata), metadata, plist::Format::Xml));
        }

        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 0u);
        EXPECT_EQ(libraryCount(), 3u);
    }
}

// A photo stored in the folder of one taken out of the store is another photo, told apart by the capture time its
// save handed over: a save of it cut short (its record written, the library full) is done again, though the library
// holds the first photo's asset from the same folder.
TEST_F(ReviewSavingAgainTest, APhotoInTheFolderOfAnEarlierOneIsSavedOnItsOwn)
{
    const auto first = storeRun(1);
    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    ASSERT_EQ(libraryCount(), 1u);
    ASSERT_TRUE(store->removeAll());
    const auto second = storeRun(1, 1704070800.5);
    ASSERT_EQ(second[0]->photoFullPath(), first[0]->photoFullPath());

    restart();
    fullAfter(0);
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(libraryCount(), 1u);
    ASSERT_TRUE(photolibraryrecord::handedAs(*second[0], photolibraryrecord::kUnfiltered).has_value());
    photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 1u);
    EXPECT_EQ(libraryCount(), 2u);
}

// The catalogue's random variants with a variant of "None" third, as the catalogue may draw one: "None" with
// adjustments of its own, here a brighter picture.
class BrighterNoneThirdFilters : public CatalogueReviewFilters {
public:
    BrighterNoneThirdFilters()
    {
        const auto none = FilterManager::instance().filterItemWithFID(FilterManager::kNoneFid);
        variant->setClassName(none->className());
        variant->setName(none->name());
        variant->setFid(none->fid());
        variant->setAdjustBrightness(0.3f);
    }
    std::shared_ptr<FilterItem> randomItemAtIndex(size_t index) override
    {
        return index == 2 ? variant : CatalogueReviewFilters::randomItemAtIndex(index);
    }
    const std::shared_ptr<FilterItem> variant = std::make_shared<FilterItem>();
};

// The mean of a picture file's green, from 0 to 255.
double meanGreen(const std::filesystem::path& path)
{
    const Image image = Image::decode(files::readFile(path, kTestFileBytes).value()).value();
    const auto bitmap = image.bitmap().value();
    double sum = 0;
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x)
            sum += bitmap->pixel(x, y)[1];
    return sum / (double(bitmap->width) * bitmap->height);
}

// A variant of "None" shows its adjustments in the variants' grid, and its corner button makes it the filter the
// photos are shown and saved through, as any other variant's does: photos auto-saved as captured are saved again,
// brighter, not taken for those the library holds.
TEST_F(ReviewSavingAgainTest, AVariantOfNoneIsAFilterLikeAnyOther)
{
    const auto run = storeRun(3);
    ASSERT_NO_FATAL_FAILURE(autoSave(run));
    ASSERT_EQ(libraryCount(), 3u);
    auto filters = std::make_shared<BrighterNoneThirdFilters>();
    open(filters);
    press("review-select-all");
    ASSERT_TRUE(tapView("pickerCorner.0.0"));
    advance(1);
    ASSERT_FALSE(review->selectingPhotos());
    ASSERT_TRUE(tapView("pickerCorner.0.2"));
    advance(1);
    ASSERT_TRUE(review->selectingPhotos());
    EXPECT_EQ(review->currentFilter(), filters->variant);
    EXPECT_FALSE(filters->isNoFilter(review->currentFilter()));

    review->populateSelection(nullptr);
    review->savePhotos();
    ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
    EXPECT_EQ(review->savedInLastRun(), 3u);
    ASSERT_EQ(libraryCount(), 6u);
    double brightest = 0;
    for (const photos::Asset& asset : photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets())
        brightest = std::max(brightest, meanGreen(asset.resources.front().fileURL));
    EXPECT_GT(brightest, meanGreen(run[0]->photoFullPath()) + 30);
    // Saved again through it, nothing more is added.
    review->populateSelection(nullptr);
    review->savePhotos();
    EXPECT_EQ(review->savedInLastRun(), 0u);
    EXPECT_EQ(libraryCount(), 6u);
}

// The other way round: photos the full library refused at capture, kept for the next auto-save, and saved from the
// review since, are not saved again by that auto-save.
TEST_F(ReviewSavingAgainTest, PhotosSavedFromTheReviewAreNotAutoSavedAgain)
{
    const auto run = storeRun(2);
    open();
    fullAfter(0);
    ASSERT_NO_FATAL_FAILURE(autoSave(run));
    ASSERT_EQ(autoSaver.waitingForRetry(), 2u);
    photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    ASSERT_EQ(libraryCount(), 2u);
    ASSERT_NO_FATAL_FAILURE(autoSave({}));
    EXPECT_EQ(autoSaver.waitingForRetry(), 0u);
    EXPECT_EQ(libraryCount(), 2u);
}

// The auto-save's last photo is still with the library (whose answer has not come) when the person saves the run
// from the review: the review leaves it out as the library's, and each photo ends in the library once.
TEST_F(ReviewSavingAgainTest, APhotoTheAutoSaveHasHandedOverIsNotSavedAgainFromTheReviewMeanwhile)
{
    const auto run = storeRun(2);
    ASSERT_NO_FATAL_FAILURE(autoSave({run[0]}));
    open();
    {
        HeldPhotoLibrary held;
        autoSaveEnded = false;
        autoSaver.enqueue(run[1]);
        autoSaver.start();
        ASSERT_TRUE(held.waitUntilHeld());
        std::vector<PreviewEntry> entries;
        for (const auto& photo : run)
            entries.push_back({photo, nullptr, true});
        review->populateSelection(&entries);
        review->savePhotos();
        EXPECT_FALSE(review->saveRunning());
        EXPECT_EQ(review->savedInLastRun(), 0u);
        ASSERT_NE(visibleAlert(), nullptr);
        EXPECT_EQ(visibleAlert()->title(), "Already Saved");
        held.release();
        ASSERT_TRUE(runUntil([&] { return autoSaveEnded && !review->saveRunning(); }));
    }
    EXPECT_EQ(libraryCount(), 2u);
}

// A photo whose record cannot be written is not handed to the library, where a save after a restart could not
// tell it was there: the run ends with the alert of what kept the record from being written (a record the disk has
// no room for is the full disk it is), and the photo stays in the app.
TEST_F(ReviewSavingAgainTest, APhotoWhoseRecordCannotBeWrittenIsNotSaved)
{
    auto run = storeRun(2);
    restart();
    {
        const FileSizeLimit full(64);   // a record takes some hundred bytes
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
    }
    EXPECT_EQ(libraryCount(), 0u);
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->message(),
              "0 of 2 photos are saved to your camera roll.\n"
                  + ReviewImages::saveErrorAlert(photos::WriteDiskSpace)->second);
    EXPECT_EQ(store->allPhotos().size(), 2u);
}

// Whatever stands in place of a photo's record of its saves (a folder, a pipe, noise, a link to a person's file)
// stops none of its saves: it is moved aside within the photo's folder, told once, and the photo is saved, from the
// review or by the auto-save, once; the person's file a link led to is left as it was.
TEST_F(ReviewSavingAgainTest, ARecordThatCannotBeReadIsSetAsideAndThePhotoSaved)
{
    namespace fs = std::filesystem;
    const fs::path outside = home() / "notes.txt";
    const plist::Data notes{'d', 'a', 'y', ' ', '3'};
    struct Case {
        const char* what;
        std::function<void(const fs::path& record)> make;
        bool autoSaved;
    };
    for (const auto& [what, make, autoSaved] : std::initializer_list<Case>{
             {"a folder", [&](const fs::path& record) { fs::create_directories(record / "in-the-way"); }, false},
             {"a folder, auto-saved", [&](const fs::path& record) { fs::create_directories(record / "in-the-way"); },
              true},
             {"a pipe", [&](const fs::path& record) { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); }, false},
             {"noise", [&](const fs::path& record) { ASSERT_TRUE(files::writeAtomically(record, notes)); }, false},
             {"a link to a person's file",
              [&](const fs::path& record) {
                  ASSERT_TRUE(files::writeAtomically(outside, notes));
                  fs::create_symlink(outside, record);
              },
              false}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(store->removeAll());
        fs::remove_all(paths::photoLibrary());
        fs::remove(outside);
        const auto run = storeRun(2);
        const fs::path record = run[1]->photoPathWithType(photofiles::kSavedToLibrary);
        ASSERT_NO_FATAL_FAILURE(make(record));
        restart();

        LogCapture log;
        if (autoSaved) {
            ASSERT_NO_FATAL_FAILURE(autoSave(run));
        } else {
            ASSERT_NO_FATAL_FAILURE(save(nullptr));
            EXPECT_EQ(review->savedInLastRun(), 2u);
        }
        EXPECT_EQ(libraryCount(), 2u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(record.parent_path() / "library-damaged.dt")));
        EXPECT_EQ(log.linesHolding("kept as"), 1u) << testing::PrintToString(log.lines());
        if (fs::exists(outside)) {
            EXPECT_EQ(files::readFile(outside, kTestFileBytes).valueOr({}), notes);
        }

        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 0u);
        EXPECT_EQ(libraryCount(), 2u);
    }
}

// A photo the library holds is in the library once whatever became of its record of saves since (a cache of the
// library's word): missing, emptied, its last line cut, a link to a person's file, a named pipe, a 64 GiB sparse
// file, or another photo's record. After a restart the review's save adds nothing, nor does an auto-save resumed
// with both photos still queued; a link in the record's place is told once at most. Before, a record that could not be
// read counted as "not saved" and the photo went to the library a second time.
TEST_F(ReviewSavingAgainTest, APhotoTheLibraryHoldsIsSavedOnceWhateverBecameOfItsRecord)
{
    namespace fs = std::filesystem;
    const fs::path outside = home() / "notes.txt";
    const plist::Data notes{'d', 'a', 'y', ' ', '3'};
    const fs::path pending = home() / "PendingAutoSave.log";
    struct Case {
        const char* what;
        std::function<void(const fs::path& record, const fs::path& another)> damage;
    };
    for (const auto& [what, damage] : std::initializer_list<Case>{
             {"missing", [](const fs::path&record, const fs::path&) { ASSERT_TRUE(fs::remove(record)); }},
             {"empty", [](const fs::path&record, const fs::path&) { ASSERT_TRUE(files::writeAtomically(record, {})); }},
             {"its last line cut",
              [](const fs::path&record, const fs::path&) {
                  plist::Data bytes = files::readFile(record, kTestFileBytes).value();
                  const auto lastStart = std::find(bytes.rbegin() + 1, bytes.rend(), '\n').base();
                  bytes.resize(size_t(lastStart - bytes.begin()) + size_t(bytes.end() - lastStart) / 2);
                  ASSERT_TRUE(files::writeAtomically(record, bytes));
              }},
             {"a link to a person's file",
              [&](const fs::path&record, const fs::path&) {
                  ASSERT_TRUE(files::writeAtomically(outside, notes));
                  fs::remove(record);
                  fs::create_symlink(outside, record);
              }},
             {"a named pipe",
              [](const fs::path&record, const fs::path&) {
                  fs::remove(record);
                  ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
              }},
             {"a 64 GiB sparse file",
              [](const fs::path&record, const fs::path&) { fs::resize_file(record, uint64_t(64) << 30); }},
             {"another photo's record", [](const fs::path&record, const fs::path&another) {
                  fs::copy_file(another, record, fs::copy_options::overwrite_existing);
              }}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(store->removeAll());
        fs::remove_all(paths::photoLibrary());
        fs::remove(outside);
        const auto run = storeRun(2);
        ASSERT_NO_FATAL_FAILURE(autoSave(run));
        ASSERT_EQ(libraryCount(), 2u);
        const fs::path record = run[0]->photoPathWithType(photofiles::kSavedToLibrary);
        ASSERT_NO_FATAL_FAILURE(damage(record, run[1]->photoPathWithType(photofiles::kSavedToLibrary)));
        std::string queued;
        for (const auto& photo : run)
            queued += "+ " + photo->photoFullPath().string() + "\n";
        ASSERT_TRUE(files::writeAtomically(pending, plist::Data(queued.begin(), queued.end())));

        LogCapture log;
        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 0u);
        EXPECT_EQ(libraryCount(), 2u);
        bool resumedEnded = false;
        PhotoAutoSaver resumed(PhotoAutoSaver::Panel{[](size_t) {}, [&] { resumedEnded = true; },
                                                     [](const std::string&, const std::string&) {}},
                               pending);
        EXPECT_EQ(resumed.resumeUnfinished(store->allPhotos()), 2u);
        resumed.start();
        ASSERT_TRUE(runUntil([&] { return resumedEnded; }));
        EXPECT_EQ(libraryCount(), 2u);
        if (fs::is_symlink(record)) {
            EXPECT_LE(log.linesHolding(record.string()), 1u) << testing::PrintToString(log.lines());
            EXPECT_EQ(files::readFile(outside, kTestFileBytes).valueOr({}), notes);
        }
    }
}

// A photo whose folder kept only its photo file (its metadata, record of saves and screen copies lost, as an earlier
// version's cut erase, a hand or a damaged disk leaves it) is the photo it was: saved from the review or by the
// auto-save, it is in the library once, and neither the review's save after a restart nor an auto-save of it adds it
// again. Before, without its metadata the photo named another capture time and went to the library a second time.
TEST_F(ReviewSavingAgainTest, APhotoFolderThatKeptOnlyItsPhotoFileIsInTheLibraryOnce)
{
    namespace fs = std::filesystem;
    for (const bool autoSaved : {true, false}) {
        SCOPED_TRACE(autoSaved ? "auto-saved" : "saved from the review");
        ASSERT_TRUE(store->removeAll());
        fs::remove_all(paths::photoLibrary());
        const auto run = storeRun(5);
        restart();
        if (autoSaved) {
            ASSERT_NO_FATAL_FAILURE(autoSave(run));
        } else {
            ASSERT_NO_FATAL_FAILURE(save(nullptr));
        }
        ASSERT_EQ(libraryCount(), 5u);
        const fs::path folder = run[4]->photoFullPath().parent_path();
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != photofiles::kPhoto)
                fs::remove(entry.path());
        ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

        restart();
        ASSERT_NO_FATAL_FAILURE(save(nullptr));
        EXPECT_EQ(review->savedInLastRun(), 0u);
        ASSERT_NE(visibleAlert(), nullptr);
        EXPECT_EQ(visibleAlert()->title(), "Already Saved");
        ASSERT_NO_FATAL_FAILURE(autoSave(store->allPhotos()));
        EXPECT_EQ(libraryCount(), 5u);
    }
}

// A RAW photo is told by its file, a DNG: its second name "raw.dng" taken away while the application runs changes
// nothing, and the photo saved before is "Already Saved" (were it told by that name, it would go again as a plain
// photo).
TEST_F(ReviewSavingAgainTest, ARawPhotoWhoseSecondNameWentIsAlreadySaved)
{
    const auto run = storeRun(1);
    ASSERT_TRUE(files::writeAtomically(run[0]->photoFullPath(), testdng::writeDng()));
    std::filesystem::create_hard_link(run[0]->photoFullPath(), run[0]->rawPhotoPath());
    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    ASSERT_EQ(libraryCount(), 1u);

    ASSERT_TRUE(std::filesystem::remove(run[0]->rawPhotoPath()));
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Already Saved");
    EXPECT_EQ(libraryCount(), 1u);
}

// What earlier versions saved stays saved: a photo whose record names the asset alone, which the library holds
// without a source; one whose record names the source it was handed over as, its capture time edited since; and one
// the library holds by the source an earlier version gave it, with no record at all. Their photo files carry no
// identity of their own yet.
TEST_F(ReviewSavingAgainTest, WhatEarlierVersionsSavedStaysSaved)
{
    namespace fs = std::filesystem;
    const auto run = storeRun(3);
    photos::PhotoLibrary& library = photos::PhotoLibrary::sharedPhotoLibrary();
    // The library's asset for the photo, with `source` (none: as the earliest versions handed photos over).
    auto handOver = [&](const std::shared_ptr<PhotoItem>& photo, const std::string& source) {
        std::string identifier;
        EXPECT_TRUE(library.performChangesAndWait([&] {
            auto request = photos::AssetCreationRequest::creationRequestForAsset();
            request->addResourceWithType(photos::ResourceType::Photo, photo->photoFullData().value());
            request->setSource(source);
            identifier = request->placeholderForCreatedAsset().localIdentifier;
        }));
        return identifier;
    };
    auto sourceThen = [](const std::shared_ptr<PhotoItem>& photo) {
        const fs::path folder = photo->photoFullPath().parent_path();
        char taken[48];
        std::snprintf(taken, sizeof taken, " taken %.17g",
                      photo->photoMetadata().value().at(photofiles::kMetadataTimeKey).numberOr(0));
        return "photo " + (folder.parent_path().filename() / folder.filename()).string() + taken + " as unfiltered";
    };
    auto writeRecord = [](const std::shared_ptr<PhotoItem>& photo, plist::Value entry) {
        ASSERT_TRUE(plist::writeFile(photo->photoPathWithType(photofiles::kSavedToLibrary),
                                     plist::Dict{{photolibraryrecord::kUnfiltered, std::move(entry)}},
                                     plist::Format::Xml));
    };
    writeRecord(run[0], handOver(run[0], ""));
    const std::string edited = sourceThen(run[1]);
    writeRecord(run[1], plist::Dict{{"asset", handOver(run[1], edited)}, {"source", edited}});
    plist::Dict metadata = run[1]->photoMetadata().value();
    metadata[photofiles::kMetadataTimeKey] = metadata[photofiles::kMetadataTimeKey].numberOr(0) - 3600;
    ASSERT_TRUE(plist::writeFile(run[1]->photoPathWithType(photofiles::kMetadata), metadata, plist::Format::Xml));
    handOver(run[2], sourceThen(run[2]));
    ASSERT_EQ(libraryCount(), 3u);

    restart();
    ASSERT_NO_FATAL_FAILURE(save(nullptr));
    EXPECT_EQ(review->savedInLastRun(), 0u);
    EXPECT_EQ(libraryCount(), 3u);
}

// A photo no thumbnail can be made of (no picture at all, a DNG cut before its directories, a DNG without a preview
// whose development crashes LibRaw) shows in its cell that it cannot be read, and the grid is whole: it does not wait
// for a picture that never comes.
TEST_F(ReviewImagesTest, AnUnreadablePhotosCellSaysSoAndTheGridIsWhole)
{
    auto run = storeRun(4);
    plist::Data cutDng = testdng::writeDng();
    cutDng.resize(64);
    const plist::Data crashing = testrawphotos::withPrivateDirectoryOf36Colours(testrawphotos::dng(64, 48));
    for (const auto& [photo, bytes] :
         {std::pair{run[1], plist::Data{'n', 'o', 'p', 'e'}}, std::pair{run[2], cutDng}, std::pair{run[3], crashing}}) {
        ASSERT_TRUE(files::writeAtomically(photo->photoFullPath(), bytes));
        for (const char* copy : {photofiles::kThumb, photofiles::kScreen})
            std::filesystem::remove(photo->photoPathWithType(copy));
    }
    open();
    const PickerThumbRequests& requests = review->picker()->requests();
    ASSERT_TRUE(runUntilOrSettled([&] { return review->picker()->pickerView().visibleCellsAllLoaded(); },
                                  [&] { return requests.outstanding().empty() && requests.waiting().empty(); }));
    const BitmapRef unreadable = ReviewGridThumbnails::unreadablePicture().bitmap().value();
    EXPECT_NE(review->picker()->itemAtIndex(0)->image().bitmap().value(), unreadable);
    for (size_t index : {1, 2, 3})
        EXPECT_EQ(review->picker()->itemAtIndex(index)->image().bitmap().value(), unreadable) << index;
}

// Photos that do not decode are counted as damaged and kept, whether the save reads them (a plain photo) or hands
// them on as captured: a RAW photo whose directories read but whose samples do not fit its file, a live photo's
// HEIC cut inside its picture. The whole ones of the batch are saved.
TEST_F(ReviewImagesTest, ADamagedPhotoIsReportedWhileTheOthersAreSavedAndNothingLeavesTheStore)
{
    auto run = storeRun(7);
    auto cutInsideItsPicture = [](plist::Data photo) {
        photo.resize(photo.size() * 3 / 4);
        return photo;
    };
    const plist::Data jpeg = run[1]->photoFullData().value();
    ASSERT_TRUE(files::writeAtomically(run[1]->photoFullPath(), cutInsideItsPicture(jpeg)));
    for (size_t i = 0; i < std::size(testrawphotos::kSampleDamages); ++i)
        ASSERT_TRUE(
            files::writeAtomically(run[2 + i]->photoFullPath(),
                                   testrawphotos::damaged(testdng::writeDng(), testrawphotos::kSampleDamages[i])));
    const plist::Data heic = encodeImage(Image(testimages::photoLikeBitmap(64, 48)), ImageFormat::Heic, 0.9).value();
    ASSERT_TRUE(files::writeAtomically(run[5]->photoFullPath(), cutInsideItsPicture(heic)));
    testlivemovie::writeLiveMovie(run[5]->livePhotoPath());
    ASSERT_TRUE(files::writeAtomically(run[6]->photoFullPath(), testdng::writeDng()));
    open();
    press("review-select-all");
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(runUntil([&] { return !review->savingPhotos() && visibleAlert(); }));
    EXPECT_EQ(libraryCount(), 2u);
    EXPECT_EQ(review->savedInLastRun(), 2u);
    EXPECT_NE(visibleAlert()->message().find("5 photos could not be saved: their files are damaged"), std::string::npos)
        << visibleAlert()->message();
    EXPECT_EQ(store->allPhotos().size(), 7u);
}

// The pixel size is given as "%d" text at the top level; EXIF's dimension tags, integers, get numbers.
TEST(ReviewSaveData, ThePixelSizeIsWrittenAsTextAndTheExifDimensionsAsNumbers)
{
    reviewsave::PlainPhoto photo{{}, {}, Image(testimages::photoLikeBitmap(32, 24))};
    plist::Dict given;
    auto keep = [&](std::span<const uint8_t> data, const plist::Dict& properties) {
        given = properties;
        return imageDataWithProperties(data, properties);
    };
    const plist::Data data = reviewsave::jpegForSaving(photo, photo.image, keep).value();
    EXPECT_EQ(given[ImageProperty::PixelWidth], plist::Value("32"));
    EXPECT_EQ(given[ImageProperty::PixelHeight], plist::Value("24"));
    plist::Value saved(copyImageProperties(data).value());
    EXPECT_EQ(saved[ImageProperty::ExifDictionary][ImageProperty::ExifPixelXDimension], plist::Value(32));
    EXPECT_EQ(saved[ImageProperty::ExifDictionary][ImageProperty::ExifPixelYDimension], plist::Value(24));
}

TEST(ReviewSaveData, AFailedMetadataRewriteFallsBackToThePlainJpeg)
{
    reviewsave::PlainPhoto photo{{}, {}, Image(testimages::photoLikeBitmap(32, 24))};
    auto refuse = [](std::span<const uint8_t>, const plist::Dict&) -> Result<plist::Data> {
        return makeError("no room");
    };
    const plist::Data data = reviewsave::jpegForSaving(photo, photo.image, refuse).value();
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(Image::decode(data).value().pixelWidth(), 32);
    auto empty = [](std::span<const uint8_t>, const plist::Dict&) -> Result<plist::Data> { return plist::Data{}; };
    EXPECT_FALSE(reviewsave::jpegForSaving(photo, photo.image, empty).value().empty());
}

// The photo browser -------------------------------------------------------------------------------------------

class PhotoBrowserTest : public ReviewScreenTest {
protected:
    std::shared_ptr<NewPhotoBrowser> browse(size_t count)
    {
        run = storeRun(count);
        open();
        press("review-select-all");
        press("review-preview");
        advance(1);
        return review->photoBrowser();
    }
    // A person's double tap at a point of the screen.
    static void doubleTap(Point onScreen)
    {
        for (int i = 0; i < 2; ++i)
            ui::EventInjector::touchUp(ui::EventInjector::touchDown(onScreen));
        advance(1);
    }
    std::vector<std::shared_ptr<PhotoItem>> run;
};

TEST_F(PhotoBrowserTest, OneEntryActsAtOnceAndTheCompletionClosesTheBrowser)
{
    auto browser = browse(1);
    ASSERT_EQ(navigation->topViewController(), browser.get());
    EXPECT_EQ(browser->barTitle(), "1 of 1");
    EXPECT_FALSE(browser->previousButton()->isEnabled());
    browser->showDeleteWarning();
    EXPECT_EQ(browser->choiceAlert(), nullptr);
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Delete Image");
    press("Yes");
    advance(2);
    EXPECT_TRUE(store->allPhotos().empty());
    EXPECT_NE(navigation->topViewController(), browser.get());
}

TEST_F(PhotoBrowserTest, DeletingItsOnlyPhotoClosesTheBrowserOverTheReviewsOwnBars)
{
    run = storeRun(3);
    open();
    select({1});
    press("review-preview");
    advance(1);
    auto browser = review->photoBrowser();
    ASSERT_EQ(navigation->topViewController(), browser.get());
    browser->showDeleteWarning();
    ASSERT_TRUE(ui::EventInjector::pressButton("Yes"));
    dispatch::RunLoop::main().drain();
    // While it closes the bars are still the browser's.
    EXPECT_TRUE(ui::EventInjector::findView("browser-back"));
    EXPECT_FALSE(ui::EventInjector::findView("review-select-all"));
    advance(2);
    EXPECT_EQ(navigation->topViewController(), review.get());
    EXPECT_TRUE(ui::EventInjector::findView("review-select-all"));
    EXPECT_FALSE(ui::EventInjector::findView("browser-back"));
    EXPECT_EQ(store->allPhotos().size(), 2u);
}

TEST_F(PhotoBrowserTest, AllWithNothingSelectedCompletesAndClearsItsFlag)
{
    auto browser = browse(3);
    for (int i = 0; i < 3; ++i) {
        browser->selectUnselect();
        browser->gotoNextPage();
    }
    EXPECT_TRUE(review->getSelectedPhotoItems().empty());   // each toggle reached the review screen
    browser->showSaveWarning();
    ASSERT_NE(browser->choiceAlert(), nullptr);
    browser->choiceAlert()->dismissWithClickedButtonIndex(browser->choiceAlert()->firstOtherButtonIndex() + 1, false);
    advance(2);
    EXPECT_FALSE(browser->isAllSelectedAction());
    EXPECT_FALSE(review->isSaveNotif());
    EXPECT_EQ(navigation->topViewController(), review.get());
}

TEST_F(PhotoBrowserTest, PagingWrapsAndDeletingTheLastEntryShowsTheNewLast)
{
    auto browser = browse(3);
    browser->gotoPreviousPage();
    EXPECT_EQ(browser->barTitle(), "3 of 3");
    browser->gotoNextPage();
    EXPECT_EQ(browser->barTitle(), "1 of 3");
    browser->gotoPreviousPage();
    browser->showDeleteWarning();
    browser->choiceAlert()->dismissWithClickedButtonIndex(browser->choiceAlert()->firstOtherButtonIndex(), false);
    press("Yes");
    advance(1);
    EXPECT_EQ(browser->barTitle(), "2 of 2");
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "2 of 2");   // not the review screen's count
    EXPECT_EQ(store->allPhotos().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), browser.get());
    // The bars are still the browser's: its Back, none of the review's buttons.
    EXPECT_TRUE(ui::EventInjector::findView("browser-back"));
    for (const char* review : {"review-select-all", "review-share", "review-done"})
        EXPECT_FALSE(ui::EventInjector::findView(review)) << review;
}

// A finger swiping across the photo pages the browser, past either end to the other.
TEST_F(PhotoBrowserTest, SwipesPageAndWrapAtBothEnds)
{
    auto browser = browse(3);
    const Rect bounds = browser->scrollView().bounds();
    auto swipe = [&](double dx) {
        const Point centre = bounds.center();
        ASSERT_TRUE(ui::EventInjector::drag(browser->scrollView(), centre, {centre.x + dx, centre.y}));
        advance(1);
    };
    struct Case {
        double dx;
        const char* title;
    };
    for (auto [dx, title] : std::initializer_list<Case>{{150, "3 of 3"}, {-150, "1 of 3"}, {-150, "2 of 3"}}) {
        swipe(dx);
        EXPECT_EQ(browser->barTitle(), title) << dx;
    }
}

// Zoomed in and then turned, or zoomed, closed and opened again, the browser shows the whole photo fitted to the
// screen as it stands: unzoomed and unscrolled, the picture spans the scroll view, drawn to its fitted edges.
TEST_F(PhotoBrowserTest, ATurnOrAReopeningShowsTheWholePhotoFitted)
{
    auto browser = browse(2);
    ui::ScrollView& scroll = browser->scrollView();
    // A double tap a person makes on the photo, at a point of what the scroll view shows now.
    auto zoomIn = [&] {
        const Rect shown = scroll.bounds();
        const Point at{shown.x() + shown.width() * 0.7, shown.y() + shown.height() * 0.7};
        const Point onScreen = window->pointToScreen(scroll.convertPointTo(at, nullptr));
        for (int i = 0; i < 2; ++i)
            ui::EventInjector::touchUp(ui::EventInjector::touchDown(onScreen));
        advance(1);
        ASSERT_GT(scroll.zoomScale(), 1);
        ASSERT_NE(scroll.contentOffset(), (Point{0, 0}));
    };
    auto expectWholePhoto = [&](Size screen) {
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1);
        EXPECT_EQ(scroll.contentOffset(), (Point{0, 0}));
        EXPECT_EQ(browser->imgView().frame(), (Rect{0, 0, screen.width, screen.height}));
        // The photo fitted into the screen, centred; a point just inside each of its corners shows it.
        const Size shown = browser->imgView().image().size();
        ASSERT_GT(shown.width * shown.height, 0);
        const double scale = std::min(screen.width / shown.width, screen.height / shown.height);
        const Rect photo{(screen.width - shown.width * scale) / 2, (screen.height - shown.height * scale) / 2,
                         shown.width * scale, shown.height * scale};
        const Image picture = ui::Renderer::renderView(browser->view(), 1);
        const Bitmap& pixels = **picture.bitmap();
        ASSERT_EQ(pixels.width, int(screen.width));
        for (double fx : {0.1, 0.5, 0.9})
            for (double fy : {0.1, 0.5, 0.9}) {
                const uint8_t* pixel =
                    pixels.pixel(int(photo.x() + photo.width() * fx), int(photo.y() + photo.height() * fy));
                EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 60) << fx << ", " << fy;
            }
    };
    zoomIn();
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    advance(1);
    expectWholePhoto({852, 393});
    zoomIn();
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
    advance(1);
    expectWholePhoto({393, 852});
    zoomIn();
    press("browser-back");
    advance(2);
    ASSERT_EQ(navigation->topViewController(), review.get());
    press("review-preview");
    advance(1);
    ASSERT_EQ(navigation->topViewController(), browser.get());
    expectWholePhoto({393, 852});
}

// The browser's size changing without a turn (its window made smaller, the phone held as it was) fits the whole
// photo to the new size, unzoomed, as a turn does.
TEST_F(PhotoBrowserTest, ASizeChangeWithoutATurnFitsThePhotoAgain)
{
    auto browser = browse(2);
    ui::ScrollView& scroll = browser->scrollView();
    for (Size size : {Size{393, 700}, Size{320, 568}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        scroll.setZoomScale(scroll.maximumZoomScale());
        window->setFrame({{0, 0}, size});
        window->layoutIfNeeded();
        advance(1);
        ASSERT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
        ASSERT_EQ(scroll.bounds().size, size);
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1);
        EXPECT_EQ(browser->imgView().frame(), (Rect{{0, 0}, size}));
        EXPECT_EQ(scroll.contentSize(), size);
    }
}

// A double tap near any edge or corner zooms on it as far as the photo reaches: the zoomed view never starts
// before the photo's edge or runs past its end.
TEST_F(PhotoBrowserTest, ADoubleTapNearAnEdgeZoomsWithinThePhoto)
{
    auto browser = browse(2);
    ui::ScrollView& scroll = browser->scrollView();
    for (auto [fx, fy] : {std::pair{0.03, 0.36}, {0.97, 0.64}, {0.03, 0.5}, {0.97, 0.36}}) {
        SCOPED_TRACE(std::to_string(fx) + ", " + std::to_string(fy));
        const Rect shown = scroll.bounds();
        const Point at{shown.x() + shown.width() * fx, shown.y() + shown.height() * fy};
        const Point onScreen = window->pointToScreen(scroll.convertPointTo(at, nullptr));
        doubleTap(onScreen);
        ASSERT_GT(scroll.zoomScale(), 1);
        const Point offset = scroll.contentOffset();
        EXPECT_GE(offset.x, 0);
        EXPECT_GE(offset.y, 0);
        EXPECT_LE(offset.x + shown.width(), scroll.contentSize().width + 1e-6);
        EXPECT_LE(offset.y + shown.height(), scroll.contentSize().height + 1e-6);
        doubleTap(onScreen);   // and back to the whole photo
        ASSERT_DOUBLE_EQ(scroll.zoomScale(), 1);
    }
}

// A double tap on the black band beside the fitted photo zooms into the photo's nearest part, held upright (bands
// above and below the landscape photo) or sideways (bands at its sides): what the zoomed view shows lies within
// the photo. Zoomed out again, the scroll view centres its content.
TEST_F(PhotoBrowserTest, ADoubleTapOnTheBandZoomsIntoThePhoto)
{
    auto browser = browse(2);
    ui::ScrollView& scroll = browser->scrollView();
    struct Case {
        ui::DeviceOrientation held;
        Point tap;   // in the band, at a point of the screen
    };
    for (auto [held, tap] :
         {Case{ui::DeviceOrientation::Portrait, {196, 200}}, Case{ui::DeviceOrientation::LandscapeLeft, {4, 196}},
          Case{ui::DeviceOrientation::LandscapeLeft, {848, 150}}}) {
        SCOPED_TRACE(testing::Message() << int(held) << " at " << tap.x << "," << tap.y);
        ui::EventInjector::rotateDevice(held);
        advance(1);
        const Size area = scroll.bounds().size;
        const Size picture = browser->imgView().image().size();
        ASSERT_GT(picture.width * picture.height, 0);
        const double fit = std::min(area.width / picture.width, area.height / picture.height);
        const Rect photo{(area.width - picture.width * fit) / 2, (area.height - picture.height * fit) / 2,
                         picture.width * fit, picture.height * fit};
        ASSERT_FALSE(photo.contains(tap));
        const Point onScreen = window->pointToScreen(scroll.convertPointTo(tap, nullptr));
        doubleTap(onScreen);
        ASSERT_GT(scroll.zoomScale(), 1);
        const double zoom = scroll.zoomScale();
        const Rect shown{scroll.contentOffset().x / zoom, scroll.contentOffset().y / zoom, area.width / zoom,
                         area.height / zoom};
        EXPECT_GE(shown.x(), photo.x() - 1e-6);
        EXPECT_GE(shown.y(), photo.y() - 1e-6);
        EXPECT_LE(shown.maxX(), photo.maxX() + 1e-6);
        EXPECT_LE(shown.maxY(), photo.maxY() + 1e-6);
        doubleTap(onScreen);
        ASSERT_DOUBLE_EQ(scroll.zoomScale(), 1);
        EXPECT_EQ(scroll.contentMode(), ui::ContentMode::Center);
    }
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
    advance(1);
}

// Where a double tap zooms to: around the tapped point brought within the photo, inside it where the photo is
// larger than the zoomed view, and in the photo's middle where it is not.
TEST(PhotoBrowserZoom, TheZoomedRectangleStaysWithinThePhoto)
{
    const Rect photo{0, 100, 300, 200};
    struct Case {
        Point tap;
        Size size;
        Rect expected;
    } cases[] = {
        {{150, 200}, {100, 50}, {100, 175, 100, 50}},    // in the middle: centred on the tap
        {{150, 10}, {100, 50}, {100, 100, 100, 50}},     // on the band above: the photo's top
        {{290, 395}, {100, 50}, {200, 250, 100, 50}},    // on the band below, near the right: the bottom corner
        {{150, 200}, {100, 300}, {100, 50, 100, 300}},   // taller than the photo: its middle
    };
    for (const Case& each : cases)
        EXPECT_EQ(NewPhotoBrowser::zoomRect(each.tap, photo, each.size), each.expected)
            << each.tap.x << "," << each.tap.y;
}

// A page change pushes the new page in over 0.2 s from the side the swipe came from while the old page slides
// out to the other, then both pushes are gone; a page changed while zoomed comes in whole, unzoomed.
TEST_F(PhotoBrowserTest, APageChangePushesTheNewPageInFromItsSide)
{
    auto browser = browse(3);
    const double width = browser->view().bounds().width();
    for (auto [direction, from] : {std::pair{"fromRight", width}, {"fromLeft", -width}}) {
        browser->scrollView().setZoomScale(NewPhotoBrowser::maximumZoom);
        browser->scrollView().setContentOffset({width, 0});
        browser->createView(direction);
        EXPECT_DOUBLE_EQ(browser->scrollView().zoomScale(), 1);
        EXPECT_EQ(browser->scrollView().contentOffset(), (Point{0, 0}));
        advance(0.05);
        const ui::BasicAnimation* push =
            browser->scrollView().layer().animationForKey(NewPhotoBrowser::pushTransitionKey);
        ASSERT_NE(push, nullptr) << direction;
        EXPECT_EQ(push->keyPath, NewPhotoBrowser::pushKeyPath);
        EXPECT_EQ(push->fromValue, from) << direction;
        EXPECT_EQ(push->toValue, 0);
        EXPECT_DOUBLE_EQ(push->duration, 0.2);
        ui::View* outgoing = ui::EventInjector::findView("browser-outgoing-page");
        ASSERT_NE(outgoing, nullptr) << direction;
        const ui::BasicAnimation* out = outgoing->layer().animationForKey(NewPhotoBrowser::pushTransitionKey);
        ASSERT_NE(out, nullptr) << direction;
        EXPECT_EQ(out->fromValue, 0);
        EXPECT_EQ(out->toValue, -from) << direction;
        advance(0.3);
        EXPECT_EQ(browser->scrollView().layer().animationForKey(NewPhotoBrowser::pushTransitionKey), nullptr);
        EXPECT_EQ(ui::EventInjector::findView("browser-outgoing-page"), nullptr);
    }
}

// Halfway through a push, what the new page has not covered yet shows the old page sliding out: across the
// middle of the screen the photo shows everywhere, never what lies behind the browser.
TEST_F(PhotoBrowserTest, HalfwayThroughAPushTheOldPageFillsWhatTheNewOneLeaves)
{
    auto browser = browse(3);
    const Rect page = browser->scrollView().convertRectTo(browser->scrollView().bounds(), nullptr);
    for (const char* direction : {"fromRight", "fromLeft"}) {
        browser->createView(direction);
        advance(0.02 + 0.1);
        ASSERT_NE(browser->scrollView().layer().animationForKey(NewPhotoBrowser::pushTransitionKey), nullptr);
        const Image screen = ui::Renderer::renderScreen(1);
        const Bitmap& pixels = **screen.bitmap();
        int unlit = 0;
        for (int x = int(page.minX()) + 2; x < int(page.maxX()) - 2; x += 4) {
            const uint8_t* pixel = pixels.pixel(x, int(page.midY()));
            unlit += std::max({pixel[0], pixel[1], pixel[2]}) <= 24;
        }
        EXPECT_EQ(unlit, 0) << direction;
        advance(0.3);
    }
}

// However a person reaches another page (an arrow, a swipe, or deleting the photo shown), it comes in whole:
// unzoomed and unscrolled, whatever zoom the page before had.
TEST_F(PhotoBrowserTest, EveryWayToAnotherPageBringsItInWhole)
{
    auto browser = browse(4);
    ui::ScrollView& scroll = browser->scrollView();
    const Rect shown = scroll.bounds();
    auto onScreen = [&](double fx, double fy) {
        return window->pointToScreen(
            scroll.convertPointTo({shown.x() + shown.width() * fx, shown.y() + shown.height() * fy}, nullptr));
    };
    auto swipe = [&](double dx) {
        const Point centre = scroll.bounds().center();
        ASSERT_TRUE(ui::EventInjector::drag(scroll, centre, {centre.x + dx, centre.y}));
    };
    struct Way {
        const char* name;
        std::function<void()> go;
        const char* title;
    };
    const Way ways[] = {
        {"the next arrow", [] { press("browser-next"); }, "2 of 4"},
        {"the previous arrow", [] { press("browser-previous"); }, "1 of 4"},
        {"a swipe to the left", [&] { swipe(-150); }, "2 of 4"},
        {"a swipe to the right", [&] { swipe(150); }, "1 of 4"},
        {"deleting the photo shown",
         [] {
             press("browser-delete");
             press("Single");
             press("Yes");
         },
         "1 of 3"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        doubleTap(onScreen(0.7, 0.6));
        ASSERT_GT(scroll.zoomScale(), 1);
        ASSERT_NE(scroll.contentOffset(), (Point{0, 0}));
        way.go();
        advance(1);
        EXPECT_EQ(browser->barTitle(), way.title);
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1);
        EXPECT_EQ(scroll.contentOffset(), (Point{0, 0}));
        EXPECT_EQ(browser->imgView().frame(), (Rect{{0, 0}, shown.size}));
    }
}

// The phone turned while the browser closes: the closing overlay and its spinner follow the turned screen.
TEST_F(PhotoBrowserTest, ATurnWhileClosingKeepsTheOverlayOverTheWholeBrowser)
{
    auto browser = browse(2);
    browser->dismissAnimated();
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    advance(0.2);
    ui::View* overlay = ui::EventInjector::findView("browser-closing");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->frame(), browser->view().bounds());
    ASSERT_EQ(overlay->subviews().size(), 1u);
    EXPECT_EQ(overlay->subviews()[0]->center(), overlay->bounds().center());
    advance(1);
    EXPECT_EQ(navigation->topViewController(), review.get());
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
    advance(1);
}

// A finger held on the filter button keeps every other finger off the browser: an arrow tapped meanwhile does
// not page, and the filter button's own touch then opens the filters.
TEST_F(PhotoBrowserTest, TheFilterButtonTakesTheScreensTouchesForItself)
{
    auto browser = browse(3);
    ui::Button* filter = browser->filterButton();
    ASSERT_NE(filter, nullptr);
    const int finger =
        ui::EventInjector::touchDown(window->pointToScreen(filter->convertPointTo(filter->bounds().center(), nullptr)));
    press("browser-next");
    EXPECT_EQ(browser->barTitle(), "1 of 3");
    ui::EventInjector::touchUp(finger);
    advance(2);
    EXPECT_EQ(navigation->topViewController(), review.get());
    EXPECT_FALSE(review->selectingPhotos());
}

// Opened on variants of one photo, the browser has no filter button, and its Delete looks as unavailable as it is.
TEST_F(PhotoBrowserTest, OnFilterVariantsDeleteIsDimmedAndThereIsNoFilterButton)
{
    run = storeRun(2);
    open();
    select({0});
    review->showFilterPicker();
    select({2, 3});
    press("review-preview");
    advance(1);
    auto browser = review->photoBrowser();
    ASSERT_EQ(navigation->topViewController(), browser.get());
    EXPECT_EQ(browser->filterButton(), nullptr);
    EXPECT_FALSE(browser->deleteButton()->isEnabled());
    EXPECT_DOUBLE_EQ(browser->deleteButton()->alpha(), 0.4);
    // Its selection toggle reaches the review as the variant's filter.
    browser->selectUnselect();
    browser->dismissAnimated();
    advance(2);
    ASSERT_EQ(navigation->topViewController(), review.get());
    EXPECT_EQ(review->getSelectedFilterItems().size(), 1u);
}

// Filter mode has its way back however it is entered, with folders on or off: from a photo's corner button, or from
// the photo browser's filter button, which enters it while the browser is still on top. Back and the dice are in
// reach, "None" is chosen, and Back returns to the photos as they were selected.
TEST_F(PhotoBrowserTest, FilterModeFromAnyEntryHasBackAndTheDiceWithNoneChosen)
{
    run = storeRun(3);
    const auto reached = [](const char* identifier) {
        ui::View* view = ui::EventInjector::findView(identifier);
        return view && ui::EventInjector::reaches(*view);
    };
    for (const bool folders : {false, true}) {
        for (const bool fromBrowser : {false, true}) {
            SCOPED_TRACE(std::string(folders ? "folders on, " : "folders off, ")
                         + (fromBrowser ? "the browser's filter button" : "the corner button"));
            defaults().setBool(folders, keys::createFoldersIsOn);
            if (navigation)
                presenter->dismissViewController(false);
            review.reset();
            open();
            select({1, 2});
            if (fromBrowser) {
                press("review-preview");
                advance(1);
                ASSERT_EQ(navigation->topViewController(), review->photoBrowser().get());
                ASSERT_NE(review->photoBrowser()->filterButton(), nullptr);
                ASSERT_TRUE(ui::EventInjector::tap(*review->photoBrowser()->filterButton()).ok());
                advance(NewPhotoBrowser::closeDelay + 1);
            } else {
                ASSERT_TRUE(tapView("pickerCorner.0.1"));
                advance(1);
            }
            ASSERT_EQ(navigation->topViewController(), review.get());
            ASSERT_FALSE(review->selectingPhotos());
            EXPECT_TRUE(reached("review-back"));
            EXPECT_TRUE(reached("review-dice"));
            EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "");
            EXPECT_EQ(review->picker()->selectedIndexes(), std::vector<int>{0});

            ASSERT_TRUE(tapView("review-back"));
            advance(1);
            EXPECT_TRUE(review->selectingPhotos());
            EXPECT_FALSE(reached("review-dice"));
            EXPECT_EQ(reached("review-back"), !folders);
            EXPECT_EQ(review->getSelectedPhotoItems().size(), 2u);
        }
    }
}

// The browser's requests count only from the review screen's appearance: a screen set up anew (its questions
// dropped) until it is shown again takes none.
TEST_F(PhotoBrowserTest, RequestsBeforeTheReviewIsShownAgainAreIgnored)
{
    auto browser = browse(2);
    review->setShareSide(std::make_shared<SaveOnlyShareSide>());
    review->aeSetupView(false);
    browser->trashCurrentPhoto();
    browser->saveCurrentPhoto();
    advance(1);
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_FALSE(review->isSaveNotif());
    EXPECT_EQ(store->allPhotos().size(), 2u);
}

// A run's only photo deleted from the browser closes the review with it. The same screen, set up for the next run,
// tells that run's browser only of what it completes for it: a save that fails on a full disk (the current photo or
// every selected one) nothing, the browser keeping every page; a save from the toolbar nothing; a browser's save that
// works once.
TEST_F(PhotoBrowserTest, AfterADeleteClosedTheReviewOnlyWhatCompletesIsReportedToTheNextBrowser)
{
    review = std::make_shared<ReviewImages>("reviewImages", host(), std::make_shared<CatalogueReviewFilters>(), *store);
    review->setShareSide(std::make_shared<SaveOnlyShareSide>());
    auto showRunOf = [&](const std::shared_ptr<PhotoItem>& photo) {
        const auto& groups = store->groups();
        store->setCurrentGroupIndex(int(std::find(groups.begin(), groups.end(), photo->group()) - groups.begin()));
        navigation.reset();   // the closed review's, which would keep the screen as its own
        open();
    };
    int completions = 0;
    const auto completion = browsernotes::observeSaveDeleteCompleted([&] { ++completions; });
    struct Case {
        const char* name;
        const char* browserChoice;   // nullptr: saved from the toolbar
        bool diskFull;
        int completions;
    };
    for (const Case& c : std::initializer_list<Case>{{"Single on a full disk", "Single", true, 0},
                                                     {"All on a full disk", "All", true, 0},
                                                     {"the toolbar's save", nullptr, false, 0},
                                                     {"Single with room", "Single", false, 1}}) {
        SCOPED_TRACE(c.name);
        const auto single = storeRun(1);
        const auto five = storeRun(5);
        showRunOf(single[0]);
        press("review-select-all");
        press("review-preview");
        advance(1);
        review->photoBrowser()->showDeleteWarning();
        press("Yes");
        advance(2);
        ASSERT_EQ(presenter->presentedViewController(), nullptr) << "the review closed with its last photo";
        completions = 0;

        showRunOf(five[0]);
        if (c.diskFull)
            photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting(
                [](const std::filesystem::path& to) -> Result<void> {
                    if (to.extension() == ".plist")
                        return {};
                    return makeError("No space left on device", ENOSPC);
                });
        const size_t before = libraryCount();
        press("review-select-all");
        const auto browser = review->photoBrowser();
        if (c.browserChoice) {
            press("review-preview");
            advance(1);
            browser->showSaveWarning();
            press(c.browserChoice);
        } else {
            press("review-share");
        }
        advance(1);
        press("Save to Camera Roll");
        press("YES");
        ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
        EXPECT_EQ(libraryCount(), before + (c.diskFull ? 0 : c.browserChoice ? 1 : 5));
        if (c.diskFull) {
            ASSERT_NE(visibleAlert(), nullptr);
            EXPECT_EQ(visibleAlert()->message().rfind("0 of", 0), 0u) << visibleAlert()->message();
            press("OK");
        }
        advance(2);
        EXPECT_EQ(completions, c.completions);
        if (c.browserChoice) {
            EXPECT_EQ(navigation->topViewController(), browser.get());
            EXPECT_EQ(browser->arrayPhotos().size(), 5u - size_t(c.completions));
        }
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        review->dismissMe(false);
        advance(2);
    }
}

// The two ends know each other only by the notifications' names: a request reaches the review whichever browser
// posts it, and a shown browser takes a completion from any sender, but not once it has left the screen.
TEST_F(PhotoBrowserTest, RequestsAndCompletionsCountFromAnySender)
{
    auto browser = browse(3);
    int stranger = 0;
    browsernotes::postSelectUnselect(&stranger, {run[0], nullptr, false});
    browsernotes::postDeleted(&stranger, {{run[1], nullptr, true}});
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Delete Image");
    press("No");

    browsernotes::postSaveDeleteCompleted(&stranger);
    EXPECT_EQ(browser->arrayPhotos().size(), 2u);
    EXPECT_EQ(browser->barTitle(), "1 of 2");
    browser->dismissAnimated();
    advance(2);
    ASSERT_EQ(navigation->topViewController(), review.get());
    EXPECT_EQ(review->getSelectedPhotoItems().size(), 2u);   // the stranger's toggle counted
    browsernotes::postSaveDeleteCompleted(&stranger);
    EXPECT_EQ(browser->arrayPhotos().size(), 2u);
    EXPECT_EQ(store->allPhotos().size(), 3u);
}

}

namespace {

using ReviewFilterModeTest = ReviewScreenTest;

TEST_F(ReviewFilterModeTest, VariantsOfOnePhotoBecomeTheCurrentFilterAndABatchPerVariant)
{
    auto run = storeRun(2);
    open();
    select({1});
    review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), 1, nullptr);   // the photo's corner button
    ASSERT_FALSE(review->selectingPhotos());
    // Back and the dice, no title; the variants are of the photo chosen.
    EXPECT_NE(barButton("review-back"), nullptr);
    EXPECT_NE(barButton("review-dice"), nullptr);
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "");
    ASSERT_GT(review->picker()->numberOfItems(), 3u);

    // The no-filter variant gives way to the next one chosen; two others stay together.
    review->picker()->setItemSelected(true, 0);
    review->picker()->setItemSelected(true, 2);
    EXPECT_EQ(review->picker()->selectedIndexes(), (std::vector<int>{2}));
    review->picker()->setItemSelected(true, 3);
    EXPECT_EQ(review->picker()->selectedIndexes(), (std::vector<int>{2, 3}));
    // Delete acts on photos only: with variants chosen it looks as unavailable as it is.
    const ui::Button* remove = barButton("review-delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_DOUBLE_EQ(remove->alpha(), 0.4);
    const auto& batch = review->populateSelection(nullptr);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0]->photoFullPath(), run[1]->photoFullPath());
    EXPECT_EQ(batch[1]->photoFullPath(), run[1]->photoFullPath());
    EXPECT_NE(batch[0]->filterItem(), batch[1]->filterItem());

    review->grid().fullPickerDidModeItemAtIndex(*review->picker(), 0);   // a long press does nothing here
    EXPECT_FALSE(review->saveAlertView()->isVisible());

    const auto variant = review->getSelectedFilterItems()[1];
    review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), 3, nullptr);   // the variant's corner button
    EXPECT_TRUE(review->selectingPhotos());
    EXPECT_EQ(review->currentFilter(), variant);
    review->resetFilters();
    EXPECT_EQ(review->currentFilter()->fid(), FilterManager::kNoneFid);
}

TEST_F(ReviewFilterModeTest, AFilteredSaveIsCappedWithItsAspectKept)
{
    const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(2400, 1200)), 0.9).value();
    ASSERT_TRUE(store->addPhoto(jpeg, capturemetadata::metadata(1704067200, std::nullopt)));
    open();
    select({0});
    review->showFilterPicker();
    review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), firstFilteringVariant(), nullptr);
    ASSERT_FALSE(CatalogueReviewFilters().isNoFilter(review->currentFilter()));
    select({0});
    review->saveImagesToCameraRoll();
    ASSERT_TRUE(runUntil([&] { return libraryCount() == 1 && !review->savingPhotos(); }));
    const auto path = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().front().resources.front().fileURL;
    const Image saved = Image::decode(files::readFile(path, kTestFileBytes).value()).value();
    EXPECT_LE(saved.pixelWidth(), 1920);
    EXPECT_NEAR(double(saved.pixelWidth()) / saved.pixelHeight(), 2.0, 0.01);
    EXPECT_EQ(exifproperties::orientationIn(copyImageProperties(files::readFile(path, kTestFileBytes).value()).value()),
              1);
}

}

namespace {

// The catalogue's filters, with the grid's filtered thumbnails held until the test answers them, each answer a
// picture 7 pixels wide.
class HeldThumbnailFilters : public CatalogueReviewFilters {
public:
    void convertThumbnail(const std::shared_ptr<FilterItem>& item, Image, std::function<void(Image)> done) override
    {
        items.push_back(item);
        held.push_back(std::move(done));
    }
    void answerAll()
    {
        for (auto& done : std::exchange(held, {}))
            done(Image(Bitmap(7, 7)));
    }
    std::vector<std::shared_ptr<FilterItem>> items;
    std::vector<std::function<void(Image)>> held;
};

// The grid asks for one thumbnail at a time; after a filter is chosen every loaded cell's thumbnail is on its way
// before the first comes back, each is made once, and every visible cell then shows its filtered picture.
TEST_F(ReviewFilterModeTest, AChosenFilterDrawsEveryLoadedCellsThumbnailAtOnce)
{
    storeRun(16);
    auto filters = std::make_shared<HeldThumbnailFilters>();
    open(filters);
    ASSERT_TRUE(runUntil([&] { return review->picker()->pickerView().visibleCellsAllLoaded(); }));
    EXPECT_TRUE(filters->held.empty());   // no filter: the thumbnails as stored

    select({0});
    review->showFilterPicker();
    review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), firstFilteringVariant(), nullptr);
    ASSERT_TRUE(runUntil([&] { return !filters->held.empty(); }));
    const PickerRange loaded = review->picker()->loadedRange();
    ASSERT_GT(loaded.length, 4);
    ASSERT_TRUE(runUntil([&] { return filters->held.size() == size_t(loaded.length); }));
    EXPECT_EQ(std::count(filters->items.begin(), filters->items.end(), review->currentFilter()), loaded.length);
    EXPECT_EQ(review->picker()->pickerView().numberOfVisibleCellsLoaded(), 0);

    filters->answerAll();
    ASSERT_TRUE(runUntil([&] { return review->picker()->pickerView().visibleCellsAllLoaded(); }));
    for (int index = loaded.location; index < loaded.end(); ++index) {
        const Image shown = review->picker()->itemAtIndex(size_t(index))->image();
        ASSERT_TRUE(shown) << index;
        EXPECT_EQ(shown.pixelWidth(), 7) << index;
    }
    EXPECT_TRUE(filters->held.empty());
}

// Coming back from the browser, or refilled while a job runs (a save from the browser refills it), the grid shows
// the pictures it showed at once, without waiting for them to be made again.
TEST_F(ReviewFilterModeTest, TheGridShowsItsPicturesAgainAtOnceAfterTheBrowserOrARefill)
{
    storeRun(16);
    auto filters = std::make_shared<HeldThumbnailFilters>();
    open(filters);
    select({0});
    review->showFilterPicker();
    review->grid().fullPickerDidRemoveItemAtIndex(*review->picker(), firstFilteringVariant(), nullptr);
    ASSERT_TRUE(runUntil([&] {
        filters->answerAll();
        return review->picker()->pickerView().visibleCellsAllLoaded();
    }));
    const auto shown = [&] {
        // Each item's picture by its width: the filtered ones are 7 pixels wide, a missing one 0.
        std::vector<int> pictures;
        for (size_t index = 0; index < review->picker()->numberOfItems(); ++index) {
            const Image picture = review->picker()->itemAtIndex(index)->image();
            pictures.push_back(picture ? picture.pixelWidth() : 0);
        }
        return pictures;
    };
    const std::vector<int> before = shown();
    ASSERT_GT(std::count(before.begin(), before.end(), 7), 4);
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const Way ways[] = {
        {"back from the browser",
         [&] {
             select({0});
             press("review-preview");
             advance(1);
             ASSERT_EQ(navigation->topViewController(), review->photoBrowser().get());
             review->photoBrowser()->dismissAnimated();
         }},
        {"a refill", [&] { review->updatePhotosPicker(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.go();
        advance(2);
        ASSERT_EQ(navigation->topViewController(), review.get());
        EXPECT_TRUE(filters->held.empty()) << "made again";
        EXPECT_TRUE(review->picker()->pickerView().visibleCellsAllLoaded());
        EXPECT_TRUE(review->picker()->spinner().isHidden()) << "still loading, it says";
        EXPECT_EQ(shown(), before);
    }
}
}

namespace {

// The catalogue's filters, with the variants' thumbnails held until the test answers them.
class HeldVariantFilters : public CatalogueReviewFilters {
public:
    void variantThumbnail(const std::shared_ptr<FilterItem>& item, std::function<void(Image)> done) override
    {
        held.push_back({item, std::move(done)});
    }
    // The variant's place in the grid's current set; -1 for one of an earlier set.
    int placeOf(const std::shared_ptr<FilterItem>& item)
    {
        for (size_t index = 0; index < randomsCount(); ++index)
            if (randomItemAtIndex(index) == item)
                return int(index);
        return -1;
    }
    // Answers each held request whose variant `answered` picks with a square picture `width` pixels wide.
    void answer(const std::function<bool(int place)>& answered, int width)
    {
        std::vector<std::function<void(Image)>> now;
        std::erase_if(held, [&](auto& request) {
            if (!answered(placeOf(request.first)))
                return false;
            now.push_back(std::move(request.second));
            return true;
        });
        for (auto& done : now)
            done(Image(Bitmap(width, width)));
    }
    bool holds(const std::function<bool(int place)>& wanted)
    {
        return std::any_of(held.begin(), held.end(),
                           [&](const auto& request) { return wanted(placeOf(request.first)); });
    }
    std::vector<std::pair<std::shared_ptr<FilterItem>, std::function<void(Image)>>> held;
};

// A thumbnail still being drawn when the grid is filled anew (a variant's corner button back to the photos, the
// dice's new variants) shows only in the grid that asked for it, never in the cell now at its place, where a person
// would choose by a picture that is not the item's, however late it comes.
TEST_F(ReviewFilterModeTest, AThumbnailStillBeingDrawnShowsOnlyInTheGridThatAskedForIt)
{
    storeRun(8);
    auto filters = std::make_shared<HeldVariantFilters>();
    open(filters);
    press("review-select-all");
    const auto corner = [](int index) {
        ASSERT_TRUE(tapView("pickerCorner.0." + std::to_string(index)));
        advance(0.5);
    };
    const auto stale = 5, own = 9;
    const auto shown = [&] { return review->picker()->pickerView().visibleCellsAllLoaded(); };
    const auto noStalePicture = [&] {
        for (size_t index = 0; index < review->picker()->numberOfItems(); ++index) {
            if (const Image picture = review->picker()->itemAtIndex(index)->image()) {
                EXPECT_NE(picture.pixelWidth(), stale) << index;
            }
        }
    };
    // The variants are drawn until one the photos' grid also has a cell for is on its way ("None", first, is in
    // every set of variants).
    const auto untilOneOfTheFirstEight = [&] {
        return runUntil([&] {
            filters->answer([](int place) { return place == 0 || place >= 8; }, own);
            return filters->holds([](int place) { return place >= 1 && place < 8; });
        });
    };

    ASSERT_NO_FATAL_FAILURE(corner(0));
    ASSERT_FALSE(review->selectingPhotos());
    ASSERT_TRUE(untilOneOfTheFirstEight());
    const auto chosen = filters->randomItemAtIndex(2);
    ASSERT_NO_FATAL_FAILURE(corner(2));
    ASSERT_TRUE(review->selectingPhotos());
    EXPECT_EQ(review->currentFilter(), chosen);
    // The variant's picture comes after the photos' own, as a slow machine may draw them.
    ASSERT_TRUE(runUntil(shown));
    filters->answer([](int) { return true; }, stale);
    advance(0.5);
    noStalePicture();

    ASSERT_NO_FATAL_FAILURE(corner(0));
    ASSERT_FALSE(review->selectingPhotos());
    ASSERT_TRUE(untilOneOfTheFirstEight());
    ASSERT_TRUE(tapView("review-dice"));
    advance(0.5);
    ASSERT_TRUE(runUntil([&] {
        filters->answer([](int place) { return place >= 0; }, own);
        return shown();
    }));
    ASSERT_TRUE(filters->holds([](int place) { return place < 0; }));
    filters->answer([](int place) { return place < 0; }, stale);
    advance(0.5);
    noStalePicture();
}

}

// Outside action mode (which nothing leaves) the bars hold only "Preview Images" and its Preview button, which
// brings the action-mode bars and toolbar back; the review's own saving-panel cancel gives the bars back.
TEST_F(ReviewImagesTest, TheLayoutWithoutActionModeLeadsIntoItAndCancelGivesTheBarsBack)
{
    storeRun(2);
    open();
    review->setupNavBarAndToolBarForActionMode(false);
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "Preview Images");
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(barButton("review-done"), nullptr);
    ASSERT_NE(barButton("review-preview-images"), nullptr);
    ASSERT_TRUE(ui::EventInjector::tap(*barButton("review-preview-images")).ok());
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_NE(barButton("review-done"), nullptr);
    EXPECT_NE(barButton("review-select-all"), nullptr);
    EXPECT_EQ(barButton("review-preview-images"), nullptr);

    review->setBarsTouchable(false);
    EXPECT_FALSE(navigation->toolbar().isUserInteractionEnabled());
    review->cancelTSClone();
    EXPECT_TRUE(navigation->toolbar().isUserInteractionEnabled());
    EXPECT_TRUE(review->picker()->pickerView().isUserInteractionEnabled());
}

// The bars of action mode show the mode the grid is in whatever bars stood before them: filter mode, entered before
// the layout without action mode, has Back and the dice once the layout leads into action mode, folders on or off.
TEST_F(ReviewImagesTest, FilterModeHasBackAndTheDiceAfterTheLayoutWithoutActionMode)
{
    storeRun(2);
    for (const bool folders : {false, true}) {
        SCOPED_TRACE(folders ? "folders on" : "folders off");
        defaults().setBool(folders, keys::createFoldersIsOn);
        if (navigation)
            presenter->dismissViewController(false);
        review.reset();
        open();
        select({1});
        ASSERT_TRUE(tapView("pickerCorner.0.1"));
        advance(1);
        ASSERT_FALSE(review->selectingPhotos());
        review->setupNavBarAndToolBarForActionMode(false);
        ASSERT_NE(barButton("review-preview-images"), nullptr);
        ASSERT_TRUE(ui::EventInjector::tap(*barButton("review-preview-images")).ok());
        EXPECT_NE(barButton("review-back"), nullptr);
        EXPECT_NE(barButton("review-dice"), nullptr);
        EXPECT_EQ(barButton("review-preview-images"), nullptr);
    }
}

// A screen made for the current folder picks the nib of the idiom and comes filled with its photos.
TEST_F(ReviewImagesTest, AScreenMadeWithTheFolderContentsComesFilled)
{
    storeRun(2);
    review = ReviewImages::initWithFolderContents(host(), std::make_shared<CatalogueReviewFilters>(), *store);
    EXPECT_EQ(review->nibName(), "reviewImages");
    open();
    EXPECT_EQ(review->picker()->numberOfItems(), 2u);
}

}
