/*
 * Tests of ExportVideoPanel, using a Host that records what the panel asks of its screen: the
 * export popup, the bars hidden and touchable, the presented player and a handed movie. Each test
 * stores photos and opens the panel with performExportVideOperations. It then works the option
 * table and picker, saves, cancels or finishes, and steps the manual clock. The export presets and
 * the device model are global, so tests that replace them put them back: the presets in TearDown,
 * the model at the test's end.
 */
#include "src/Classes/Export/ExportVideoPanel.h"

#include "src/Classes/Export/ExportPlayerViewController.h"
#include "src/Classes/Sharing/ShareMovieExport.h"

#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/views/TableViewCell.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

namespace exportvideopaneltests {

namespace {

// Stands in for the screen hosting the panel; each override records its last request, starting
// with bars shown and touchable and no popup.
class Host : public ExportVideoHost {
public:
    void showExportPopup() override { popup = true; }
    void hideExportPopup() override { popup = false; }
    void setBarsHidden(bool hidden) override { barsHidden = hidden; }
    void setBarsTouchable(bool touchable) override { barsTouchable = touchable; }
    void presentPlayer(std::shared_ptr<ui::ViewController> shown) override { player = shown; }
    void openIn(const std::filesystem::path& movie) override { handed = movie; }
    bool popup = false, barsHidden = false, barsTouchable = true;
    std::shared_ptr<ui::ViewController> player;
    std::filesystem::path handed;
};

}

class ExportVideoPanelTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The device's export preset list is global; it is saved here and restored in TearDown
        // because some tests replace it.
        presets = av::AssetExportSession::allExportPresets();
    }
    void TearDown() override
    {
        av::AssetExportSession::setAllExportPresets(presets);
        ExportTest::TearDown();
    }
    std::shared_ptr<ExportVideoPanel> makePanel()
    {
        // A 393 x 400 panel with no presenting view controller.
        return ExportVideoPanel::create({0, 0, 393, 400}, host, std::weak_ptr<ui::ViewController>());
    }
    std::string detail(ExportVideoPanel& panel, int row)
    {
        // Reads row `row` of section 0 through the table's data source: row 0 is resolution, 1
        // frame rate, 2 order.
        return panel.optionRows().tableViewCellForRowAtIndexPath(panel.tableView(), {0, row})->detailTextLabel().text();
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::vector<std::string> presets;
};

TEST_F(ExportVideoPanelTest, NothingStoredShowsTheFirstRowsAndExportsThem)
{
    auto panel = makePanel();
    panel->performExportVideOperations(addPhotos(2));
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(host->barsHidden);
    // With nothing stored, each row shows its first choice and saving gives codes 0, 0 and 0.
    EXPECT_EQ(detail(*panel, 0), "Low \u2013 360");
    EXPECT_EQ(detail(*panel, 1), "60fps");
    EXPECT_EQ(detail(*panel, 2), "Normal");
    panel->saveVideoOptions();
    auto recorder = panel->expOptions()->videoRecorder();
    EXPECT_EQ(std::tuple(recorder->vidResolution(), recorder->frameRate(), panel->expOptions()->picSequence()),
              std::tuple(0, 0, 0));
    panel->dismissExportPopup();
}

// The resolution rows follow the device's presets; a stored row maps to its size through the table, and one
// past the end of the list is clamped to it.
TEST_F(ExportVideoPanelTest, ResolutionRowsMapToCodesThroughTheirTable)
{
    struct Case {
        std::vector<std::string> presets;
        int stored;
        std::string shown;
        int code;
        int rows;
    };
    using S = av::AssetExportSession;
    // There is one row more than the presets: 360 first, then each preset in order. For {720,
    // 1080, 2160}, stored row 2 is 1080, code 2. For {1080, 2160}, row 1 is the same 1080 with
    // code 2, so codes follow the size, not the row. Stored 9 with one preset clamps to its last
    // row, 1080; -3 with no presets shows 360, code 0.
    const Case cases[] = {
        {{S::preset1280x720, S::preset1920x1080, S::preset3840x2160}, 2, "High \u2013 1080", 2, 4},
        {{S::preset1280x720, S::preset1920x1080}, 2, "High \u2013 1080", 2, 3},
        {{S::preset1920x1080, S::preset3840x2160}, 1, "High \u2013 1080", 2, 3},
        {{S::preset1920x1080}, 9, "High \u2013 1080", 2, 2},
        {{}, -3, "Low \u2013 360", 0, 1},
    };
    auto photos = addPhotos(1);
    for (const Case& c : cases) {
        av::AssetExportSession::setAllExportPresets(c.presets);
        UserDefaults::standardUserDefaults().setInteger(c.stored, "EXPORT_RES");
        auto panel = makePanel();
        panel->performExportVideOperations(photos);
        EXPECT_EQ(detail(*panel, 0), c.shown) << c.stored;
        // Selecting row 0 opens the wheel for resolutions, whose row count is then checked.
        panel->optionRows().tableViewDidSelectRowAtIndexPath(panel->tableView(), {0, 0});
        EXPECT_EQ(panel->pickerView().numberOfRows(), c.rows);
        panel->saveVideoOptions();
        EXPECT_EQ(panel->expOptions()->videoRecorder()->vidResolution(), c.code) << c.stored;
        panel->dismissExportPopup();
    }
}

TEST_F(ExportVideoPanelTest, ReverseChosenOnTheWheelIsStoredAtOnceWhicheverButtonClosesIt)
{
    auto photos = addPhotos(2);
    for (int closing = 0; closing < 2; ++closing) {
        // Each pass starts from a stored Normal order, so a reversed list can only come from the
        // wheel.
        UserDefaults::standardUserDefaults().setInteger(0, "EXPORT_SEQ");
        auto panel = makePanel();
        panel->performExportVideOperations(photos);
        panel->optionRows().tableViewDidSelectRowAtIndexPath(panel->tableView(), {0, 2});
        EXPECT_FALSE(panel->subView().isHidden());
        // While the wheel's subview is open the save button is hidden; it shows again once the
        // subview closes.
        EXPECT_TRUE(panel->btnSaveExport().isHidden());
        panel->optionWheel().pickerViewDidSelectRow(panel->pickerView(), 1);
        // The wheel's choice shows in the row before the wheel closes.
        EXPECT_EQ(detail(*panel, 2), "Reverse");
        panel->clickOnSubView();
        EXPECT_FALSE(panel->btnSaveExport().isHidden());
        panel->saveVideoOptions();
        EXPECT_EQ(panel->expOptions()->videoRecorder()->images(),
                  VideoRecorder::Photos(photos.rbegin(), photos.rend()));
        panel->dismissExportPopup();
    }
}

// After "BACK" the bars come back 2 s later, unless a new export started in between.
TEST_F(ExportVideoPanelTest, RestoreAfterTheExportIsCancelledByANewExport)
{
    auto photos = addPhotos(1);
    auto panel = makePanel();
    panel->performExportVideOperations(photos);
    panel->exportFinished();
    // At 1.9 s after exportFinished the panel is still up; by 2.1 s it has hidden and the bars are
    // shown again.
    dispatch::RunLoop::main().advance(1.9);
    EXPECT_FALSE(panel->isHidden());
    dispatch::RunLoop::main().advance(0.2);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(host->barsHidden);

    panel->performExportVideOperations(photos);
    panel->exportFinished();
    // A new export 1 s after the finish cancels the pending restore, so 3 s later the panel and
    // the hidden bars stay.
    dispatch::RunLoop::main().advance(1.0);
    panel->performExportVideOperations(photos);
    dispatch::RunLoop::main().advance(3.0);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(host->barsHidden);
}

TEST_F(ExportVideoPanelTest, CancelDuringTheExportRemovesThePopupAndStopsTheWriter)
{
    auto panel = makePanel();
    panel->performExportVideOperations(addPhotos(3));
    panel->saveVideoOptions();
    // Waits until the popup is shown and the writer has begun; the idle timer stays off while it
    // writes.
    ASSERT_TRUE(runUntil([&] { return host->popup && panel->expOptions()->videoRecorder()->isWriting(); }));
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    panel->dismissExportPopup();
    EXPECT_FALSE(host->popup);
    EXPECT_FALSE(panel->expOptions()->videoRecorder()->isWriting());
    EXPECT_FALSE(panel->isHidden());
    // One second of clock gives a stopped writer time to leave a movie, if it would.
    for (int i = 0; i < 10; ++i)
        dispatch::RunLoop::main().advance(0.1);
    EXPECT_TRUE(moviesInLibraryFolder().empty());
}

// Export tapped twice starts one export: the second tap, and any other start while it runs (the sheet's Export as
// Video, a movie for another application), leave it alone, and the screen's bars and photos take no touches
// until it ends. Cancel then stops the one export there is, and nothing reaches the library.
TEST_F(ExportVideoPanelTest, ExportTappedTwiceRunsOneExportThatCancelStops)
{
    auto panel = makePanel();
    panel->performExportVideOperations(addPhotos(3));
    panel->saveVideoOptions();
    const auto running = panel->expOptions();
    const auto recorder = running->videoRecorder();
    // A second Export tap, a new panel start with two other photos and a sharing start all arrive
    // while the first export runs; none replaces its options or recorder.
    panel->saveVideoOptions();
    panel->performExportVideOperations(addPhotos(2));
    panel->exportForSharing(addPhotos(2));
    EXPECT_EQ(panel->expOptions(), running);
    EXPECT_EQ(running->videoRecorder(), recorder);
    EXPECT_FALSE(host->barsTouchable);
    ASSERT_TRUE(runUntil([&] { return host->popup && recorder->isWriting(); }));
    panel->dismissExportPopup();
    EXPECT_FALSE(host->popup);
    EXPECT_TRUE(host->barsTouchable);
    EXPECT_FALSE(recorder->isWriting());
    // After two seconds of clock past the cancel, neither the Library folder nor the photo library
    // holds a movie.
    for (int i = 0; i < 20; ++i)
        dispatch::RunLoop::main().advance(0.1);
    EXPECT_TRUE(moviesInLibraryFolder().empty());
    EXPECT_EQ(libraryAssets(), 0u);
}

TEST_F(ExportVideoPanelTest, WatchingPlaysTheMovieSilently)
{
    auto panel = makePanel();
    panel->performExportVideOperations(addPhotos(1));
    panel->saveVideoOptions();
    // Waits until the options report a movie path before playing it.
    ASSERT_TRUE(runUntil([&] { return !panel->expOptions()->movieURL().empty(); }));
    panel->playExportedVideo(panel->expOptions()->movieURL());
    auto* player = dynamic_cast<ExportPlayerViewController*>(host->player.get());
    ASSERT_NE(player, nullptr);
    // Volume 0 and rate 1: playing, muted.
    EXPECT_EQ(player->player()->volume(), 0.0f);
    EXPECT_EQ(player->player()->rate(), 1.0f);
}

TEST_F(ExportVideoPanelTest, EmptySelectionPromptsForOneSecond)
{
    auto panel = makePanel();
    // No photos shows a prompt instead of the panel, which stays hidden; 1.5 s later the prompt is
    // gone.
    panel->performExportVideOperations({});
    ASSERT_NE(panel->promptAlert(), nullptr);
    EXPECT_TRUE(panel->promptAlert()->isVisible());
    EXPECT_TRUE(panel->isHidden());
    dispatch::RunLoop::main().advance(1.5);
    EXPECT_FALSE(panel->promptAlert()->isVisible());
}

// A short list shows whole on the wheel, whichever of its rows is chosen, with the phone held either way: on the
// smallest phone held sideways the panel is lower than the wheel, which then rises over the rows above it.
TEST_F(ExportVideoPanelTest, EveryRowOfTheResolutionWheelIsOnTheScreenWhicheverIsChosen)
{
    using S = av::AssetExportSession;
    // Two presets plus the 360 row make three wheel rows.
    av::AssetExportSession::setAllExportPresets({S::preset1280x720, S::preset1920x1080});
    auto photos = addPhotos(1);
    for (const char* device : {"iPhone4,1", "iPhone15,2", "iPad13,8"}) {
        ui::DeviceModel::apply(*ui::DeviceModel::find(device));
        const Rect upright = ui::Screen::main().bounds();
        // Each device's screen is tried as given and with width and height swapped.
        for (const Rect screen : {upright, Rect{0, 0, upright.height(), upright.width()}}) {
            SCOPED_TRACE(std::string(device) + (screen.width() > screen.height() ? " sideways" : " upright"));
            auto review = std::make_shared<ui::View>(screen);
            // The panel gets the frame the sharing export uses for that screen and sits in a
            // review view of the screen's size; every rect is converted into that view's
            // coordinates.
            auto panel = ExportVideoPanel::create(ShareMovieExport::panelFrame(screen), host,
                                                  std::weak_ptr<ui::ViewController>());
            review->addSubview(panel);
            panel->performExportVideOperations(photos);
            panel->optionRows().tableViewDidSelectRowAtIndexPath(panel->tableView(), {0, 0});
            ui::PickerView& picker = panel->pickerView();
            ASSERT_EQ(picker.numberOfRows(), 3);
            for (int chosen = 0; chosen < 3; ++chosen) {
                picker.selectRow(chosen, false);
                panel->layoutIfNeeded();
                picker.layoutIfNeeded();
                // The wheel must lie within 0 and the screen's height.
                const Rect wheel = picker.convertRectTo(picker.bounds(), review.get());
                EXPECT_GE(wheel.minY(), 0) << chosen;
                EXPECT_LE(wheel.maxY(), screen.height()) << chosen;
                int shown = 0;
                // Rows are counted as the picker's subviews lying wholly inside the wheel's span;
                // all three must be inside for every chosen row.
                for (const auto& row : picker.subviews()) {
                    const Rect at = row->convertRectTo(row->bounds(), review.get());
                    shown += at.minY() >= wheel.minY() && at.maxY() <= wheel.maxY();
                }
                EXPECT_EQ(shown, 3) << "chosen " << chosen;
            }
            panel->dismissExportPopup();
        }
    }
    // The default device model is put back because the choice is global.
    ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
}

// On a tablet the panel is a framed card in the middle of the review screen, its table rounded and shadowed in
// white; on a phone it is a plain band across the screen.
TEST_F(ExportVideoPanelTest, OnATabletThePanelIsAFramedCardInTheMiddle)
{
    struct Case {
        const char* device;
        double cornerRadius, borderWidth, tableRadius;
        bool whiteShadow;
        Rect frame;
    };
    // The tablet's panel is 540 x 420, inset at 147, 387; the phone's spans the full 393 width
    // from x 0, starts 216 down and is also 420 high.
    for (const Case& c : {Case{"iPad13,4", 10, 3, 5, true, {147, 387, 540, 420}},
                          Case{"iPhone15,2", 0, 0, 0, false, {0, 216, 393, 420}}}) {
        SCOPED_TRACE(c.device);
        ui::DeviceModel::apply(*ui::DeviceModel::find(c.device));
        const Rect screen = ui::Screen::main().bounds();
        auto panel =
            ExportVideoPanel::create(ShareMovieExport::panelFrame(screen), host, std::weak_ptr<ui::ViewController>());
        EXPECT_EQ(panel->frame(), c.frame);
        EXPECT_EQ(panel->layer().cornerRadius(), c.cornerRadius);
        EXPECT_EQ(panel->layer().borderWidth(), c.borderWidth);
        EXPECT_EQ(panel->tableView().layer().cornerRadius(), c.tableRadius);
        // The table shadow is checked only for being pure white, which holds on the tablet and not
        // on the phone.
        EXPECT_EQ(panel->tableView().layer().shadowColor() == Color::white(1), c.whiteShadow);
    }
    ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
}

}
