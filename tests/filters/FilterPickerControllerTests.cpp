/*
 * Exercises the full-screen filter picker controller on a phone-sized screen whose main run loop
 * runs on a manual clock, with the filter catalogue rebuilt from a seeded random source for each
 * test. Each test creates the controller and may hand it a ChoiceRecorder as delegate. It then
 * drives the controller through index setters, a shown window, thumbnail requests or an injected
 * tap, and compares the selection with the catalogue's randomItemAtIndex entries. Time moves only
 * when a test calls advance, runUntil or drain, so asynchronous thumbnail rendering and hide
 * animations finish at points the test chooses. TearDown releases the controller before the
 * catalogue and the home are removed.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/UIFullScreenFilterPickerController.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"
#include "tests/filters/FilterTestSupport.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"

namespace filterpickercontrollertests {

namespace {

// Delegate that logs every callback: chosen gets ordinary picks, library gets corner-button picks
// and hidden counts hide notifications, so tests can assert both which item arrived and how many
// times.
struct ChoiceRecorder : UIFullScreenFilterPickerControllerDelegate {
    std::vector<std::shared_ptr<FilterItem>> chosen;
    std::vector<std::shared_ptr<FilterItem>> library;
    int hidden = 0;
    void filterPickerDidSelectFilterItem(UIFullScreenFilterPickerController&,
                                         const std::shared_ptr<FilterItem>& item) override
    {
        chosen.push_back(item);
    }
    void filterPickerDidSelectLibFromFilterItem(UIFullScreenFilterPickerController&,
                                                const std::shared_ptr<FilterItem>& item) override
    {
        library.push_back(item);
    }
    void filterPickerDidHide(UIFullScreenFilterPickerController&) override { ++hidden; }
};

// A phone screen on a manual clock, in a home of its own.
class FilterPickerControllerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Starting the manual clock at zero means timers and animations fire only when a test
        // advances or drains the main run loop.
        dispatch::RunLoop::main().useManualClock(0);
        ui::Application::shared().resetForTesting();
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        // The catalogue is a singleton, so destroying it keeps one test's variants from leaking
        // into the next. The fixed seed makes randomItemAtIndex return the same items on every
        // run, and the tests compare against those items.
        FilterManager::destroyInstance();
        FilterManager::instance().setRandomSource(std::make_shared<FilterRandomSource>(3));
    }
    void TearDown() override
    {
        // Releasing the controller first stops it from asking for more work while the queues are
        // flushed below.
        controller.reset();
        // Thumbnails the grid still asked for render on the processing queue and answer on the main queue;
        // they finish before the test's home and the catalogue go.
        for (int i = 0; i < 2; ++i) {
            runSynchronouslyOnVideoProcessingQueue([] {});
            dispatch::RunLoop::main().drain();
        }
        // Real time is restored so the manual clock does not carry over into other suites that use
        // the main run loop.
        dispatch::RunLoop::main().useRealClock();
        FilterManager::destroyInstance();
        TempHome::TearDown();
    }
    // Each test assigns this, and the fixture keeps it so TearDown can release it before flushing
    // the queues.
    std::shared_ptr<UIFullScreenFilterPickerController> controller;
};

}

// With the preview thumbnail setting at 1 the grid uses the larger cell size. The test expects all
// 46 catalogue variants as items and the picker to start in selecting mode.
TEST_F(FilterPickerControllerTest, LargeThumbnailsOnAPhoneShowEveryVariant)
{
    // Written before create so the new controller sees the setting when it builds its grid.
    UserDefaults::standardUserDefaults().setInteger(1, keys::previewThumbnail);
    controller = UIFullScreenFilterPickerController::create();
    const auto& picker = controller->picker();
    EXPECT_EQ(picker->numberOfItems(), 46u);
    EXPECT_EQ(picker->pickerView().cellSize(), (Size{154, 154}));
    EXPECT_EQ(picker->pickerView().cellSpacing(), (Size{6, 3}));
    EXPECT_TRUE(picker->selecting());
}

// With the default setting the cells are the smaller size. An index of -1 selects the last variant
// (45) and an index equal to the count (46) selects the first, so out-of-range indexes wrap
// instead of failing.
TEST_F(FilterPickerControllerTest, IndexesOutsideTheVariantsWrapToTheEnds)
{
    controller = UIFullScreenFilterPickerController::create();
    EXPECT_EQ(controller->picker()->pickerView().cellSize(), (Size{75, 75}));
    auto recorder = std::make_shared<ChoiceRecorder>();
    controller->setDelegate(recorder);
    controller->setFilterWithIndex(-1);
    EXPECT_EQ(controller->selectedItem(), FilterManager::instance().randomItemAtIndex(45));
    controller->setSelectedItemFromIndex(46);
    EXPECT_EQ(controller->selectedItem(), FilterManager::instance().randomItemAtIndex(0));
    // Only setFilterWithIndex told the delegate, while setSelectedItemFromIndex changed the
    // selection silently, so exactly one pick is recorded: the wrapped -1.
    ASSERT_EQ(recorder->chosen.size(), 1u);
    EXPECT_EQ(recorder->chosen[0], FilterManager::instance().randomItemAtIndex(45));
}

TEST_F(FilterPickerControllerTest, SelectedFiltersAreTheChosenVariantWhenTheGridHasNone)
{
    controller = UIFullScreenFilterPickerController::create();
    // With no cells marked, the selection falls back to the single chosen variant. Once cells 3
    // and 7 are marked, those two items come back as 3 then 7, and the chosen variant 7 is not
    // added a second time.
    controller->setSelectedItemFromIndex(7);
    EXPECT_EQ(controller->getSelectedFilterItems(),
              std::vector<std::shared_ptr<FilterItem>>{FilterManager::instance().randomItemAtIndex(7)});
    controller->picker()->setItemSelected(true, 3);
    controller->picker()->setItemSelected(true, 7);
    EXPECT_EQ(controller->getSelectedFilterItems(),
              (std::vector<std::shared_ptr<FilterItem>>{FilterManager::instance().randomItemAtIndex(3),
                                                        FilterManager::instance().randomItemAtIndex(7)}));
}

// The grid's thumbnail questions are answered through the catalogue; another picker's are not. The other
// picker's question comes first, so an answer to it would reach the grid before the grid's own.
TEST_F(FilterPickerControllerTest, OnlyItsOwnGridsThumbnailQuestionsAreAnswered)
{
    FilterManager::instance().setClearThumb(rampPhoto());
    controller = UIFullScreenFilterPickerController::create();
    // Shown, so that its first items are loaded and keep the thumbnails they get, but asking for none itself.
    controller->picker()->setAllowLoadImages(false);
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
    window->makeKeyAndVisible();
    controller->showInView(*window, 0);
    // One tick lets the show and the first cell loading run. Index 5 must be loaded so that a
    // stray answer for it would be kept and seen.
    dispatch::RunLoop::main().advance(1);
    ASSERT_TRUE(controller->picker()->loadedRange().contains(5));
    // A separate picker whose thumbnail requests the controller must ignore.
    auto other = UIFullScreenPicker::create();
    auto thumbnail = [&](unsigned index) {
        auto item = controller->picker()->itemAtIndex(index);
        return item ? item->image() : Image();
    };
    ASSERT_FALSE(thumbnail(5));
    // The foreign request goes first, so if it were served, thumbnail 5 would be filled before
    // thumbnail 2.
    controller->fullPickerGetThumbForItemAtIndex(*other, 5, 0);
    controller->fullPickerGetThumbForItemAtIndex(*controller->picker(), 2, 0);
    // Waiting for 2 and then flushing both queues gives any answer to the foreign request time to
    // land before checking that 5 is still empty.
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil([&] { return bool(thumbnail(2)); }));
    runSynchronouslyOnVideoProcessingQueue([] {});
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(thumbnail(5));
    EXPECT_FALSE(other->numberOfItems());
}

// Shown, the grid frames the chosen variant's cell alone, and each thumbnail is drawn with its variant's four
// adjustments.
TEST_F(FilterPickerControllerTest, TheChosenVariantIsFramedAndThumbnailsCarryTheirVariantsAdjustments)
{
    FilterManager::instance().setClearThumb(rampPhoto());
    controller = UIFullScreenFilterPickerController::create();
    // Chosen before showing, so the grid must frame cell 3 when it loads while neighbours 2 and 4
    // stay unframed.
    controller->setSelectedItemFromIndex(3);
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
    window->makeKeyAndVisible();
    controller->showInView(*window, 0);
    dispatch::RunLoop::main().advance(1);
    auto& grid = controller->picker()->pickerView();
    for (int index : {2, 3, 4}) {
        UIPickerViewCell* cell = grid.getCellAtIndexPath(ui::IndexPath{0, index});
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(cell->selected(), index == 3) << index;
    }

    const auto variant = FilterManager::instance().randomItemAtIndex(3);
    // Each adjustment must differ from its neutral value (1, or 0 for brightness). Otherwise
    // leaving it out below would not change the picture and the check would prove nothing.
    ASSERT_NE(variant->adjustContrast(), 1);
    ASSERT_NE(variant->adjustSaturation(), 1);
    ASSERT_NE(variant->adjustGamma(), 1);
    ASSERT_NE(variant->adjustBrightness(), 0);
    auto thumbnail = [&] {
        auto item = controller->picker()->itemAtIndex(3);
        return item ? item->image() : Image();
    };
    // The thumbnail arrives asynchronously, so the clock runs until it exists.
    ASSERT_TRUE(runClockUntil([&] { return bool(thumbnail()); }));
    // The same variant drawn with each of its adjustments left out in turn: each one shows.
    for (int leftOut = -1; leftOut < 4; ++leftOut) {
        SCOPED_TRACE(leftOut);
        Image drawn;
        // Renders the variant again on its own. The configure callback applies only the
        // adjustments not left out, and the completion captures the result.
        FilterManager::instance().getImageForFilterItem(
            variant, false,
            [&](MVFilter& filter) {
                const auto& adjust = filter.adjustFilter();
                if (leftOut != 0)
                    adjust->setContrast(double(variant->adjustContrast()));
                if (leftOut != 1)
                    adjust->setSaturation(double(variant->adjustSaturation()));
                if (leftOut != 2)
                    adjust->setGamma(double(variant->adjustGamma()));
                if (leftOut != 3)
                    adjust->setBrightness(double(variant->adjustBrightness()));
            },
            [&](Image image) { drawn = image; });
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return bool(drawn); }));
        // With nothing left out (-1), the drawing must match the thumbnail to within one level.
        // Skipping any single adjustment must move some channel more than two levels away.
        if (leftOut < 0)
            EXPECT_LE(largestDifference(thumbnail(), drawn), 1);
        else
            EXPECT_GT(largestDifference(thumbnail(), drawn), 2);
    }
}

// A cell's corner button takes the person to the library with that variant, and the grid goes.
TEST_F(FilterPickerControllerTest, TheCornerButtonChoosesTheVariantForTheLibraryAndHidesTheGrid)
{
    controller = UIFullScreenFilterPickerController::create();
    auto recorder = std::make_shared<ChoiceRecorder>();
    controller->setDelegate(recorder);
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
    window->makeKeyAndVisible();
    controller->showInView(*window, 0);
    dispatch::RunLoop::main().advance(1);
    // The corner button of section 0, item 5, found by the identifier the grid gives it.
    ui::View* corner = ui::EventInjector::findView("pickerCorner.0.5");
    ASSERT_NE(corner, nullptr);
    // The tap selects variant 5 and reports it through the library callback only, not the ordinary
    // pick callback, and it hides the picker at once.
    ASSERT_TRUE(ui::EventInjector::tap(*corner).ok());
    const auto variant = FilterManager::instance().randomItemAtIndex(5);
    EXPECT_EQ(controller->selectedItem(), variant);
    EXPECT_EQ(recorder->library, std::vector<std::shared_ptr<FilterItem>>{variant});
    EXPECT_TRUE(recorder->chosen.empty());
    EXPECT_TRUE(controller->picker()->isHidden());
    // One more tick finishes the hide animation. After it, the state is Hidden and the delegate
    // has been told exactly once.
    dispatch::RunLoop::main().advance(1);
    EXPECT_EQ(controller->picker()->animationState(), UIFullScreenPicker::AnimationState::Hidden);
    EXPECT_EQ(recorder->hidden, 1);
}

}
