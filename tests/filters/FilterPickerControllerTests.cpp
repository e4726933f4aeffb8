#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceModel.h"
#include "platform/ui/Window.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/UIFullScreenFilterPickerController.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"
#include "tests/filters/FilterTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

struct ChoiceRecorder : UIFullScreenFilterPickerControllerDelegate {
    std::vector<std::shared_ptr<FilterItem>> chosen;
    void filterPickerDidSelectFilterItem(UIFullScreenFilterPickerController&, const std::shared_ptr<FilterItem>& item) override
    {
        chosen.push_back(item);
    }
};

// A phone screen on a manual clock, in a home of its own.
class FilterPickerControllerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock(0);
        ui::Application::shared().resetForTesting();
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        FilterManager::destroyInstance();
        FilterManager::instance().setRandomSource(std::make_shared<FilterRandomSource>(3));
    }
    void TearDown() override
    {
        controller.reset();
        // Thumbnails the grid still asked for render on the processing queue and answer on the main queue;
        // they finish before the test's home and the catalogue go.
        for (int i = 0; i < 2; ++i) {
            runSynchronouslyOnVideoProcessingQueue([] {});
            dispatch::RunLoop::main().drain();
        }
        dispatch::RunLoop::main().useRealClock();
        FilterManager::destroyInstance();
        TempHome::TearDown();
    }
    std::shared_ptr<UIFullScreenFilterPickerController> controller;
};

}

TEST_F(FilterPickerControllerTest, LargeThumbnailsOnAPhoneShowEveryVariant)
{
    UserDefaults::standardUserDefaults().setInteger(1, keys::previewThumbnail);
    controller = UIFullScreenFilterPickerController::create();
    const auto& picker = controller->picker();
    EXPECT_EQ(picker->numberOfItems(), 46u);
    EXPECT_EQ(picker->pickerView().cellSize(), (Size{154, 154}));
    EXPECT_EQ(picker->pickerView().cellSpacing(), (Size{6, 3}));
    EXPECT_TRUE(picker->selecting());
}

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
    ASSERT_EQ(recorder->chosen.size(), 1u);
    EXPECT_EQ(recorder->chosen[0], FilterManager::instance().randomItemAtIndex(45));
}

TEST_F(FilterPickerControllerTest, SelectedFiltersAreTheChosenVariantWhenTheGridHasNone)
{
    controller = UIFullScreenFilterPickerController::create();
    controller->setSelectedItemFromIndex(7);
    EXPECT_EQ(controller->getSelectedFilterItems(),
        std::vector<std::shared_ptr<FilterItem>>{FilterManager::instance().randomItemAtIndex(7)});
    controller->picker()->setItemSelected(true, 3);
    controller->picker()->setItemSelected(true, 7);
    EXPECT_EQ(controller->getSelectedFilterItems(), (std::vector<std::shared_ptr<FilterItem>>{
        FilterManager::instance().randomItemAtIndex(3), FilterManager::instance().randomItemAtIndex(7)}));
}

// The grid's thumbnail questions are answered through the catalogue; another picker's are not.
TEST_F(FilterPickerControllerTest, OnlyItsOwnGridsThumbnailQuestionsAreAnswered)
{
    FilterManager::instance().setClearThumb(rampPhoto());
    controller = UIFullScreenFilterPickerController::create();
    auto other = UIFullScreenPicker::create();
    controller->fullPickerGetThumbForItemAtIndex(*other, 2, 0);
    controller->fullPickerGetThumbForItemAtIndex(*controller->picker(), 2, 0);
    auto loaded = [&] {
        auto item = controller->picker()->itemAtIndex(2);
        return item && item->image();
    };
    EXPECT_TRUE(dispatch::RunLoop::main().runUntil(loaded, 10));
    EXPECT_FALSE(other->numberOfItems());
}
