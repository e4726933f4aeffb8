#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetReaderTrackOutput.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/TurboPreview/TurboFrameSaver.h"
#include "tests/support/LogCapture.h"
#include "tests/zentrix_core/TurboPreview/TurboPreviewFixture.h"

#include <algorithm>
#include <fstream>
#include <numbers>

namespace ztturbopreviewcontrollertests {

namespace {

class TurboPreviewTest : public TurboPreviewFixture {
protected:
    // A finger taps the strip at `fraction` of its width.
    void tapStrip(double fraction)
    {
        ui::View& strip = preview->thumbsTableView();
        const Point inWindow =
            strip.convertPointTo({strip.bounds().width() * fraction, strip.bounds().height() / 2}, nullptr);
        const int finger = ui::EventInjector::touchDown(window->pointToScreen(inWindow));
        ui::EventInjector::touchUp(finger);
        settle();
    }
    double rotationOfPanes() const
    {
        const AffineTransform& t = preview->focusedScrollView().transform();
        return std::atan2(t.b, t.a);
    }
};

class RecordingDelegate : public ZTTurboPreviewControllerDelegate {
public:
    void turboPreviewControllerDidFinishWithCurrentSession() override { calls.push_back("finished"); }
    void turboPreviewControllerDidPressBackButton() override { calls.push_back("back"); }
    std::vector<std::string> calls;
};

}

TEST_F(TurboPreviewTest, OpensOnTheFirstFrameWithTheStripAndRefusesToGoBeforeIt)
{
    open();
    EXPECT_EQ(counter(), "1 of 24");
    EXPECT_EQ(shownIndex(), 0);
    ASSERT_EQ(preview->thumbPaths().size(), 8u);
    EXPECT_EQ(preview->thumbPaths()[7], recording.thumbsFolderPath / "7.jpg");
    EXPECT_DOUBLE_EQ(preview->thumbsTableView().alpha(), 0.85);
    EXPECT_DOUBLE_EQ(preview->thumbsHeadView().center().x, preview->thumbsTableView().frame().x());
    // Both arrows start enabled; the previous one refuses at the first frame.
    ui::Button& previous = *preview->bars().previousButton();
    EXPECT_TRUE(previous.isEnabled());
    EXPECT_TRUE(preview->bars().nextButton()->isEnabled());
    EXPECT_DOUBLE_EQ(previous.alpha(), 1);
    {
        LogCapture log;
        ASSERT_TRUE(ui::EventInjector::tap(previous).ok());
        EXPECT_TRUE(log.containsPart("Reached Start."));
    }
    EXPECT_EQ(counter(), "1 of 24");
    EXPECT_EQ(shownIndex(), 0);
    // A step back onto the first frame disables it, and a disabled arrow looks it.
    ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().nextButton()).ok());
    ASSERT_TRUE(ui::EventInjector::tap(previous).ok());
    settle();
    EXPECT_EQ(shownIndex(), 0);
    EXPECT_FALSE(previous.isEnabled());
    EXPECT_LT(previous.alpha(), 0.5);
    EXPECT_DOUBLE_EQ(preview->bars().nextButton()->alpha(), 1);
}

TEST_F(TurboPreviewTest, SteppingShowsTheNeighbouringMovieFramesAndTheLastFrameIsReachable)
{
    open();
    std::vector<std::pair<int, std::string>> seen;
    for (bool next : {true, true, false}) {
        ASSERT_TRUE(preview->swipePreviewForLeftSwipeFlag(next));
        settle();
        seen.emplace_back(shownIndex(), counter());
        EXPECT_EQ(preview->lastJumpFrameIndex(), preview->currentFrame() - 1);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "2 of 24"}, {2, "3 of 24"}, {1, "2 of 24"}}));

    // A long press runs through the frames and stops on the last one.
    ASSERT_TRUE(ui::EventInjector::longPress(preview->focusedScrollView(), 4.5).ok());
    settle();
    EXPECT_EQ(preview->currentFrame(), frames);
    EXPECT_EQ(shownIndex(), 23);
    EXPECT_EQ(counter(), "24 of 24");
    EXPECT_FALSE(preview->bars().nextButton()->isEnabled());
    EXPECT_LT(preview->bars().nextButton()->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(preview->bars().previousButton()->alpha(), 1);
    EXPECT_DOUBLE_EQ(preview->thumbsHeadView().center().x, preview->thumbsTableView().frame().maxX());
}

TEST_F(TurboPreviewTest, SwipesOnTheFrameStepAndAZoomedFrameStepsOnlyFromItsEdge)
{
    open();
    // A finger across the middle of the frame shown, leftwards or rightwards.
    auto swipe = [&](bool leftwards) {
        ui::ScrollView& pane = preview->focusedScrollView();
        const Rect b = pane.bounds();
        const Point right{b.x() + b.width() * 0.8, b.y() + b.height() / 2};
        const Point left{b.x() + b.width() * 0.2, right.y};
        ASSERT_TRUE(ui::EventInjector::drag(pane, leftwards ? right : left, leftwards ? left : right).ok());
        settle();
    };
    std::vector<std::string> counters;
    for (bool leftwards : {true, true, false}) {
        swipe(leftwards);
        counters.push_back(counter());
    }
    EXPECT_EQ(counters, (std::vector<std::string>{"2 of 24", "3 of 24", "2 of 24"}));

    // Zoomed in, a swipe moves the picture until its edge shows; from there it steps.
    ui::ScrollView& pane = preview->focusedScrollView();
    pane.setZoomScale(3);
    pane.setContentOffset({pane.contentSize().width / 3, 0});
    swipe(true);
    EXPECT_EQ(counter(), "2 of 24");
    pane.setContentOffset({pane.contentSize().width - pane.bounds().width(), 0});
    swipe(true);
    EXPECT_EQ(counter(), "3 of 24");
}

TEST_F(TurboPreviewTest, ADoubleTapZoomsInAndOutAndATapHidesTheBars)
{
    open();
    ui::ScrollView& pane = preview->focusedScrollView();
    for (double zoom : {3.0, 1.0}) {
        ASSERT_TRUE(ui::EventInjector::tap(pane, 2).ok());
        settle();
        EXPECT_DOUBLE_EQ(pane.zoomScale(), zoom);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
    ASSERT_TRUE(ui::EventInjector::tap(pane).ok());
    settle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(preview->thumbsTableView().isHidden());
}

// Zoomed in and turned, the frame comes back whole in its pane, and the double taps after the turn zoom in and
// out of a frame that fills the pane rather than one shrunk into a corner.
TEST_F(TurboPreviewTest, AFrameZoomedThenTurnedFillsItsPaneAtEveryDoubleTap)
{
    open();
    ASSERT_TRUE(ui::EventInjector::tap(preview->focusedScrollView(), 2).ok());
    settle();
    ASSERT_DOUBLE_EQ(preview->focusedScrollView().zoomScale(), 3);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    settle();
    ui::ScrollView& pane = preview->focusedScrollView();
    auto expectFilled = [&] {
        EXPECT_DOUBLE_EQ(pane.zoomScale(), 1);
        EXPECT_EQ(pane.contentOffset(), (Point{0, 0}));
        for (const auto& view : pane.subviews()) {
            if (dynamic_cast<ui::PlayerView*>(view.get())) {
                EXPECT_EQ(view->frame(), (Rect{{0, 0}, pane.bounds().size}));
            }
        }
    };
    expectFilled();
    for (double zoom : {3.0, 1.0}) {
        ASSERT_TRUE(ui::EventInjector::tap(pane, 2).ok());
        settle();
        EXPECT_DOUBLE_EQ(pane.zoomScale(), zoom);
    }
    expectFilled();
}

TEST_F(TurboPreviewTest, StripTapsJumpNextToThePointedFrame)
{
    open();
    goTo(5);
    tapStrip(0.5);   // frame 12 pointed at, later than 5: the frame before it
    EXPECT_EQ(preview->currentFrame(), 11);
    EXPECT_EQ(shownIndex(), 10);
    goTo(20);
    tapStrip(0.5);   // earlier than 20: the frame after it
    EXPECT_EQ(preview->currentFrame(), 13);
    EXPECT_EQ(shownIndex(), 12);
    tapStrip(0.01);   // clamped to frame 2, earlier: frame 3
    EXPECT_EQ(shownIndex(), 2);

    // A swipe after the jump slides the next frame in, as one before it does.
    const ui::ScrollView* before = &preview->focusedScrollView();
    ASSERT_TRUE(preview->swipePreviewForLeftSwipeFlag(true));
    EXPECT_NE(&preview->focusedScrollView(), before);
    settle();
    EXPECT_EQ(shownIndex(), 3);
}

TEST_F(TurboPreviewTest, SelectedOnlyModeStepsThroughTheMarkedFrames)
{
    open();
    for (int64_t number : {12, 5, 9}) {
        goTo(number);
        preview->selectUnselect();
        EXPECT_TRUE(preview->bars().selectButton()->isSelected());
    }
    EXPECT_EQ(preview->selectedFrameIndexes(), (std::vector<int64_t>{5, 9, 12}));
    goTo(10);
    EXPECT_FALSE(preview->bars().selectButton()->isSelected());

    preview->toggleButtonPressed();
    settle();
    EXPECT_EQ(preview->bars().toggleButton()->currentTitle(), "All Images");
    EXPECT_EQ(counter(), "1 of 3");
    EXPECT_EQ(shownIndex(), 4);
    EXPECT_DOUBLE_EQ(preview->thumbsHeadDisplacementPerFrame(), preview->thumbsTableView().frame().width() / 3);
    std::vector<int> shown;
    while (preview->swipePreviewForLeftSwipeFlag(true)) {
        settle();
        shown.push_back(shownIndex());
    }
    EXPECT_EQ(shown, (std::vector<int>{8, 11}));

    // Unmarking the frame shown moves to its neighbour among the marks.
    preview->selectUnselect();
    settle();
    EXPECT_EQ(preview->selectedFrameIndexes(), (std::vector<int64_t>{5, 9}));
    EXPECT_EQ(counter(), "2 of 2");
    EXPECT_EQ(shownIndex(), 8);

    preview->toggleButtonPressed();
    settle();
    EXPECT_EQ(counter(), "1 of 24");
    EXPECT_EQ(shownIndex(), 0);
    ASSERT_TRUE(preview->swipePreviewForLeftSwipeFlag(true));
    settle();
    EXPECT_EQ(shownIndex(), 1);
}

TEST_F(TurboPreviewTest, SelectAllMarksEveryFrameYetTheSelectedModeNeedsListedMarks)
{
    open();
    preview->selectAllButtonPressed();
    goTo(7);
    EXPECT_TRUE(preview->bars().selectButton()->isSelected());
    preview->toggleButtonPressed();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"No selected Images"});
    EXPECT_TRUE(preview->shouldPreviewAllImages());
}

TEST_F(TurboPreviewTest, PanesFollowTheSubSessionOfTheFrameHoweverFarTheJump)
{
    const auto threeWays = TurboMovieFixture::write(home() / "three", frames,
                                                    {{.orientation = 1, .index = 0, .location = 0, .length = 8},
                                                     {.orientation = 2, .index = 1, .location = 8, .length = 8},
                                                     {.orientation = 4, .index = 2, .location = 16, .length = 8}});
    open(threeWays);
    EXPECT_NEAR(rotationOfPanes(), 0, 1e-9);
    goTo(20);   // one step at a time through the upside-down stretch into the landscape one
    EXPECT_EQ(preview->currentSubSessionInfo()->index, 2);
    EXPECT_NEAR(rotationOfPanes(), std::numbers::pi / 2, 1e-9);
    goTo(1);
    tapStrip(0.99);   // from the first stretch straight into the last, past the middle one
    EXPECT_EQ(preview->currentSubSessionInfo()->index, 2);
    EXPECT_NEAR(rotationOfPanes(), std::numbers::pi / 2, 1e-9);
    goTo(9);
    EXPECT_EQ(preview->currentSubSessionInfo()->index, 1);
    EXPECT_NEAR(std::abs(rotationOfPanes()), std::numbers::pi, 1e-9);
}

TEST_F(TurboPreviewTest, RotationRebuildsTheBarsAsTheScreenStands)
{
    open();
    for (int64_t number : {3, 6, 8}) {
        goTo(number);
        preview->selectUnselect();
    }
    preview->toggleButtonPressed();
    ASSERT_TRUE(preview->swipePreviewForLeftSwipeFlag(true));
    settle();

    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    settle();
    // The screen turned with the phone, and the strip is laid out on the turned screen.
    const double height = preview->view().frame().height();
    EXPECT_DOUBLE_EQ(height, 393);
    EXPECT_DOUBLE_EQ(preview->thumbsTableView().frame().y(), height - 140);
    EXPECT_DOUBLE_EQ(preview->focusedScrollView().frame().y(), 25);
    EXPECT_EQ(preview->bars().toggleButton()->currentTitle(), "All Images");
    EXPECT_TRUE(preview->bars().previousButton()->isEnabled());
    EXPECT_TRUE(preview->bars().nextButton()->isEnabled());
    EXPECT_TRUE(preview->bars().selectButton()->isSelected());
    EXPECT_EQ(counter(), "2 of 3");
    EXPECT_EQ(shownIndex(), 5);

    // The rebuilt toggle leaves the selected-only mode, as its title says.
    preview->toggleButtonPressed();
    EXPECT_TRUE(preview->shouldPreviewAllImages());
    EXPECT_EQ(preview->selectedFrameIndexes(), (std::vector<int64_t>{3, 6, 8}));
}

// Opened from an upright screen while the phone is held sideways, the preview comes up turned and laid out for the
// turned screen: the strip, its head and the counter on it, the frame between the margins, the thumbnails filling
// the strip. Every turn after that lays it out again for the screen as it stands, a quarter-turned frame centred.
TEST_F(TurboPreviewTest, OpenedWhileHeldSidewaysItIsLaidOutForTheScreenAsItStandsAfterEveryTurn)
{
    struct Upright : ui::ViewController {
        uint32_t supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::Portrait; }
    };
    auto camera = std::make_shared<Upright>();
    window->setRootViewController(camera);
    settle();
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    settle();
    ASSERT_EQ(window->bounds().size, (Size{393, 852}));   // the camera stays upright
    preview = ZTTurboPreviewController::create();
    navigation = std::make_shared<ui::NavigationController>(preview);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    camera->presentViewController(navigation, true, [this] {
        preview->loadPreviewForFileAtPath(recording.moviePath, recording.thumbsFolderPath, recording.subSessionInfos,
                                          recording.framesCount);
    });
    settle();
    settle();

    auto expectLaidOut = [&](Size screen, double margin) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        const Rect view = preview->view().bounds();
        ASSERT_EQ(view.size, screen);
        const Rect strip = preview->thumbsTableView().frame();
        EXPECT_EQ(strip, (Rect{40, screen.height - 140, screen.width - 80, 40}));
        EXPECT_GT(preview->thumbsTableView().alpha(), 0.5);
        for (ui::View* chrome : {&preview->thumbsHeadView(), static_cast<ui::View*>(&preview->counterLabel())}) {
            EXPECT_FALSE(chrome->isHidden());
            const Rect frame = chrome->frame();
            EXPECT_TRUE(frame.minX() >= 0 && frame.minY() >= 0 && frame.maxX() <= view.width()
                        && frame.maxY() <= view.height())
                << chrome->accessibilityIdentifier();
        }
        EXPECT_DOUBLE_EQ(preview->thumbsHeadView().center().y, strip.center().y);
        EXPECT_DOUBLE_EQ(preview->counterLabel().center().x, strip.center().x);
        // The eight thumbnails side by side fill the strip.
        const auto& columns = preview->thumbsTableView().pageViews();
        ASSERT_EQ(columns.size(), 8u);
        for (size_t i = 0; i < columns.size(); ++i) {
            ASSERT_TRUE(columns[i]) << i;
            EXPECT_NEAR(columns[i]->frame().width(), strip.width() / 8, 1e-3) << i;
            EXPECT_NEAR(columns[i]->frame().x(), double(i) * strip.width() / 8, 1e-3) << i;
        }
        // The frame between the margins, centred on the screen whether upright or quarter-turned.
        const ui::ScrollView& pane = preview->focusedScrollView();
        EXPECT_EQ(pane.center(), (Point{screen.width / 2, screen.height / 2}));
        const Rect shown = pane.frame();
        EXPECT_NEAR(std::min(shown.width(), shown.height()), std::min(screen.width, screen.height - 2 * margin), 1e-9);
    };
    expectLaidOut({852, 393}, 25);
    EXPECT_EQ(counter(), "1 of 24");
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
    settle();
    expectLaidOut({393, 852}, 30);
    goTo(20);   // into the stretch recorded sideways: the frame is turned a quarter
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeRight);
    settle();
    expectLaidOut({852, 393}, 25);
    ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
    settle();
    expectLaidOut({393, 852}, 30);
    EXPECT_EQ(counter(), "20 of 24");
}

// The screen's size changing while it stands the same way (its window made smaller, the phone held as it was) lays
// the preview out again for the new size, as a turn does.
TEST_F(TurboPreviewTest, ASizeChangeWithoutATurnLaysThePreviewOutAgain)
{
    open();
    for (Size size : {Size{393, 700}, Size{320, 568}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        window->setFrame({{0, 0}, size});
        window->layoutIfNeeded();
        settle();
        ASSERT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
        ASSERT_EQ(preview->view().bounds().size, size);
        EXPECT_EQ(preview->thumbsTableView().frame(), (Rect{40, size.height - 140, size.width - 80, 40}));
        EXPECT_EQ(preview->focusedScrollView().frame(), (Rect{0, 30, size.width, size.height - 60}));
    }
}

// Off screen the preview lets go of the movie's player and of the thumbnails with their cells; back on screen,
// turned meanwhile, it shows the frame it stood on, steps on from there and shows the strip again.
TEST_F(TurboPreviewTest, LeavingLetsGoOfThePlayerAndThumbnailsAndComingBackShowsWhereItStood)
{
    open();
    goTo(16);
    std::weak_ptr<av::PlayerItem> item = preview->focusedPlayerView().player()->currentItem();
    ASSERT_FALSE(item.expired());
    ASSERT_TRUE(preview->thumbsTableView().pageViews().at(0));
    std::weak_ptr<ui::View> cell = preview->thumbsTableView().pageViews()[0];
    std::weak_ptr<ui::View> strip = preview->thumbsTableView().shared_from_this();

    auto cover = std::make_shared<ui::ViewController>();
    cover->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    navigation->presentViewController(cover, false);
    settle();
    EXPECT_TRUE(item.expired());
    EXPECT_TRUE(cell.expired());
    EXPECT_TRUE(strip.expired());
    EXPECT_EQ(preview->playerItem(), nullptr);
    EXPECT_TRUE(preview->thumbPaths().empty());
    // A step asked for meanwhile is refused rather than lost.
    EXPECT_FALSE(preview->swipePreviewForLeftSwipeFlag(true));

    ui::EventInjector::rotateDevice(ui::DeviceOrientation::LandscapeLeft);
    settle();
    navigation->dismissViewController(false);
    settle();
    settle();
    EXPECT_EQ(preview->view().bounds().size, (Size{852, 393}));
    EXPECT_EQ(counter(), "16 of 24");
    EXPECT_EQ(shownIndex(), 15);
    ASSERT_EQ(preview->thumbPaths().size(), 8u);
    EXPECT_DOUBLE_EQ(preview->thumbsTableView().alpha(), 0.85);
    EXPECT_EQ(preview->thumbsTableView().frame(), (Rect{40, 393 - 140, 852 - 80, 40}));
    const auto& columns = preview->thumbsTableView().pageViews();
    ASSERT_EQ(columns.size(), 8u);
    EXPECT_TRUE(std::all_of(columns.begin(), columns.end(), [](const auto& column) { return column != nullptr; }));
    ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().nextButton()).ok());
    settle();
    EXPECT_EQ(shownIndex(), 16);

    ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
    settle();
    EXPECT_EQ(preview->thumbsTableView().frame(), (Rect{40, 852 - 140, 393 - 80, 40}));
    EXPECT_EQ(shownIndex(), 16);
    ASSERT_TRUE(preview->swipePreviewForLeftSwipeFlag(false));
    settle();
    EXPECT_EQ(shownIndex(), 15);
    EXPECT_EQ(counter(), "16 of 24");
}

// The save question's "Cancel" is its cancel button, after "Single" and "All Selected": answered, or taken down
// as an alert is by its cancel button, it saves nothing.
TEST_F(TurboPreviewTest, TheSaveQuestionsCancelIsItsCancelButton)
{
    open();
    for (bool tapped : {true, false}) {
        SCOPED_TRACE(tapped);
        ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().saveButton()).ok());
        ASSERT_EQ(ui::AlertPanelView::visibleAlerts().size(), 1u);
        auto* question = dynamic_cast<ui::AlertView*>(ui::AlertPanelView::visibleAlerts()[0].get());
        ASSERT_NE(question, nullptr);
        ASSERT_EQ(question->numberOfButtons(), 3);
        EXPECT_EQ(question->buttonTitleAtIndex(0), "Single");
        EXPECT_EQ(question->buttonTitleAtIndex(1), "All Selected");
        EXPECT_EQ(question->buttonTitleAtIndex(2), "Cancel");
        EXPECT_EQ(question->cancelButtonIndex(), 2);
        EXPECT_EQ(question->firstOtherButtonIndex(), 0);
        if (tapped)
            answer("Cancel");
        else
            question->dismissWithClickedButtonIndex(question->cancelButtonIndex(), false);
        settle();
        EXPECT_TRUE(alertTitles().empty());
        EXPECT_FALSE(preview->saver().isSaving());
    }
    EXPECT_TRUE(photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().empty());
}

TEST_F(TurboPreviewTest, DoneAsksFirstThenHandsBackTheFinishedRecording)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    open();
    preview->setDelegate(delegate);
    ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().doneButton()).ok());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Finished?"});
    answer("Cancel");
    EXPECT_TRUE(delegate->calls.empty());
    ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().doneButton()).ok());
    answer("Yes");
    ASSERT_EQ(delegate->calls, (std::vector<std::string>{"finished", "back"}));
    ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().backButton()).ok());
    EXPECT_EQ(delegate->calls.back(), "back");
}

// A recording whose movie cannot be read is not shown as a black frame: the person is told, and OK leaves the
// preview with the recording kept, Erase finishes with it.
TEST_F(TurboPreviewTest, ARecordingThatCannotBeReadIsToldAndLeft)
{
    for (const char* answered : {"OK", "Erase"}) {
        SCOPED_TRACE(answered);
        std::ofstream(recording.moviePath, std::ios::trunc) << "not a movie";
        open();
        auto delegate = std::make_shared<RecordingDelegate>();
        preview->setDelegate(delegate);
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Cannot Show Recording"});
        EXPECT_TRUE(delegate->calls.empty());
        answer(answered);
        const std::vector<std::string> expected = answered == std::string("OK")
            ? std::vector<std::string>{"back"}
            : std::vector<std::string>{"finished", "back"};
        EXPECT_EQ(delegate->calls, expected);
    }
}

// The burst movie goes to the photo library as one video, and the preview says so.
TEST_F(TurboPreviewTest, ExportAsVideoSavesTheBurstMovie)
{
    photos::PhotoLibrary::sharedPhotoLibrary().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
    open();
    preview->exportAsVideo();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([] { return !ui::AlertPanelView::visibleAlerts().empty(); }));
    auto* alert = dynamic_cast<ui::AlertView*>(ui::AlertPanelView::visibleAlerts().back().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Video Export");
    EXPECT_EQ(alert->message(), "Video successfully saved in camera roll.");
    const auto assets = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    // The recorder writes its frames as they are stored: no turn.
    auto asset = av::Asset::create(recording.moviePath);
    EXPECT_EQ(ZTTurboPreviewController::getVideoOrientationFromAsset(*asset), 3);
    EXPECT_EQ(ZTTurboPreviewController::imageOrientationForVideoAsset(*asset), 4);
}

// The crop helper exports the chosen rectangle of the upright burst (a file already there is replaced) over the
// chosen frames, and says so on the main thread.
TEST_F(TurboPreviewTest, TheCropHelperExportsTheRectangleOverTheChosenFrames)
{
    const std::filesystem::path cropped = home() / "cropped.mov";
    std::ofstream(cropped) << "an older file";
    auto asset = av::Asset::create(recording.moviePath);
    std::optional<bool> succeeded;
    std::filesystem::path reported;
    bool onMain = false;
    // Columns 1 to 4 of the eight: bits 1 to 4 of each frame's index.
    auto session = ZTTurboPreviewController::applyCropToVideoWithAsset(
        asset, {8, 0, 32, 96}, {MediaTime::make(4, 30), MediaTime::make(4, 30)}, cropped, nullptr,
        [&](bool done, const std::optional<Error>& error, const std::filesystem::path& url) {
            succeeded = done && !error;
            reported = url;
            onMain = dispatch::isMainThread();
        });
    ASSERT_TRUE(session);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return succeeded.has_value(); }));
    ASSERT_TRUE(*succeeded) << session->error().message;
    EXPECT_EQ(reported, cropped);
    EXPECT_TRUE(onMain);

    auto movie = av::Asset::create(cropped);
    auto track = movie->tracksWithMediaType(av::MediaType::Video).at(0);
    EXPECT_EQ(track->naturalSize(), (Size{32, 96}));
    auto reader = av::AssetReader::create(movie);
    ASSERT_TRUE(reader.ok());
    auto output = av::AssetReaderTrackOutput::createVideo(track);
    (*reader)->addOutput(output);
    ASSERT_TRUE((*reader)->startReading());
    std::vector<int> shown;
    while (auto sample = output->copyNextSampleBuffer()) {
        const av::PixelBuffer& frame = *sample->imageBuffer();
        int bits = 0;
        for (int column = 0; column < 4; ++column)
            if ((frame.bgraPixel(column * 8 + 4, 48) >> 8 & 0xff) > 128)
                bits |= 1 << column;
        shown.push_back(bits);
    }
    EXPECT_EQ(shown, (std::vector<int>{4 >> 1, 5 >> 1, 6 >> 1, 7 >> 1}));

    // Without an output nothing is exported.
    bool called = false;
    auto idle = ZTTurboPreviewController::applyCropToVideoWithAsset(
        asset, {0, 0, 16, 16}, {MediaTime::zero(), MediaTime::make(1, 30)}, {}, nullptr,
        [&](bool, const std::optional<Error>&, const std::filesystem::path&) { called = true; });
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->status(), av::AssetExportSession::Status::Unknown);
    dispatch::RunLoop::main().advance(1);
    EXPECT_FALSE(called);
}

}
