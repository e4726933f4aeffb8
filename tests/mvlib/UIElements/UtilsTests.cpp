/*
 * Tests Utils: executeBlockInMainThread runs a block inline when called on the main thread, but
 * queues it from any other thread until the main run loop turns. showOKAlert shows one
 * single-button alert that closes when OK is pressed. The label font keeps its name while its
 * point size depends on the current device model.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/events/EventInjector.h"
#include "tests/support/UiTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace utilstests {

TEST(Utils, BlockRunsAtOnceOnTheMainThreadAndLaterFromElsewhere)
{
    dispatch::RunLoop& loop = dispatch::RunLoop::main();
    // Binding the main run loop to the test's thread makes this thread count as main.
    loop.bindToCurrentThread();

    bool ranInline = false;
    Utils::executeBlockInMainThread([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> returned = false;
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> ranBeforeReturn = false;
    std::thread worker([&] {
        Utils::executeBlockInMainThread([&] {
            // This records whether the block ran before the worker's call had returned.
            ranBeforeReturn = !returned;
            ranOnMain = dispatch::isMainThread();
        });
        returned = true;
    });
    worker.join();
    // After join the block still has not run, because nothing has turned the main loop yet.
    EXPECT_FALSE(ranOnMain);
    // runUntil turns the loop until the queued block has set the flag.
    EXPECT_TRUE(loop.runUntil([&] { return ranOnMain.load(); }));
    EXPECT_FALSE(ranBeforeReturn);
}

using UtilsOnScreen = UiTest;

TEST_F(UtilsOnScreen, TheOKAlertHasOneButtonAndNoOneToAnswer)
{
    Utils::showOKAlert("Saved", "Your photos are in the library");
    auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Saved");
    EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
    ASSERT_TRUE(ui::EventInjector::pressButton("OK"));
    advance(1);
    EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty());
}

TEST_F(UtilsOnScreen, LabelFontBySize)
{
    EXPECT_EQ(Utils::defaultFontForMainScreenLabels().name(), "TradeGothicLTCom-BdCn20");
    EXPECT_EQ(Utils::defaultFontForMainScreenLabels().pointSize(), 12);
    // Applying an iPad model raises the size from 12 to 20 points.
    ui::DeviceModel::apply(*ui::DeviceModel::find("iPad7,5"));
    EXPECT_EQ(Utils::defaultFontForMainScreenLabels().pointSize(), 20);
}

}
