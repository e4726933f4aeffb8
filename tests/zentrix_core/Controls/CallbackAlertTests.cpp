/*
 * Checks CallbackAlert from the outside: only the pressed button's block runs, and a shown alert
 * outlives the caller's last reference until a press is handled and the main run loop is drained.
 * Releasing also happens for a button that has no block, and on going to the background only when
 * dismissOnAppResign(true) was set. Each lifetime test keeps a weak_ptr and lets its own
 * shared_ptr leave scope, so only the alert's own hold on itself is left.
 */
#include "src/Classes/Controls/CallbackAlert.h"

#include "platform/ui/events/EventInjector.h"
#include "tests/support/UiTest.h"

#include <string>
#include <vector>

namespace callbackalerttests {

using namespace ui;

namespace {

using CallbackAlertTest = UiTest;

}

TEST_F(CallbackAlertTest, EachButtonRunsItsOwnBlock)
{
    std::vector<std::string> ran;
    auto alert = CallbackAlert::create("Notification", "A new photo pack is out");
    alert->addButtonWithTitle("View", [&] { ran.push_back("view"); });
    alert->addButtonWithTitle("Close", [&] { ran.push_back("close"); });
    // A null block is accepted for a button; this button is never pressed here.
    alert->addButtonWithTitle("Nothing", nullptr);
    // With three buttons added, the alert expects a maximum height of 390; with only a cancel
    // button it expects 310.
    EXPECT_EQ(alert->alert()->maxHeight(), 390);
    // Buttons added with blocks do not make any of them the cancel button.
    EXPECT_EQ(alert->alert()->cancelButtonIndex(), -1);
    alert->show();
    ASSERT_TRUE(EventInjector::pressButton("Close"));
    // Only the pressed button's block runs, and it runs once; the "View" block stays untouched.
    EXPECT_EQ(ran, (std::vector<std::string>{"close"}));
}

TEST_F(CallbackAlertTest, ShownItLivesUntilAPressAndGoesAfterThatPass)
{
    bool ran = false;
    std::weak_ptr<CallbackAlert> weak;
    {
        auto alert = CallbackAlert::create("Title", "Message");
        alert->addButtonWithTitle("OK", [&] { ran = true; });
        alert->show();
        weak = alert;
    }
    // Time passing alone does not release the shown alert.
    advance(10);
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(EventInjector::pressButton("OK"));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(weak.expired());   // still valid while the press is handled
    // Draining runs what the press queued, and only after that is the alert's last reference gone.
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(CallbackAlertTest, AButtonWithoutABlockRunsNothingAndStillLetsGo)
{
    bool ran = false;
    std::weak_ptr<CallbackAlert> weak;
    {
        auto alert = CallbackAlert::create("Title", "Message", "Cancel", [&] { ran = true; });
        EXPECT_EQ(alert->alert()->maxHeight(), 310);
        // Adding straight to the underlying alert bypasses CallbackAlert's blocks, so the press
        // below finds nothing to run.
        alert->alert()->addButtonWithTitle("Added directly");   // no block at index 1
        alert->show();
        weak = alert;
    }
    ASSERT_TRUE(EventInjector::pressButton("Added directly"));
    dispatch::RunLoop::main().drain();
    // The cancel block belongs to index 0 and must not run for another button.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(weak.expired());
}

TEST_F(CallbackAlertTest, BackgroundDismissesOnlyWhenAsked)
{
    auto& app = Application::shared();
    // Both settings run in one test, each with its own alert and weak pointer.
    for (bool autoDismiss : {false, true}) {
        SCOPED_TRACE(autoDismiss);
        bool ran = false;
        std::weak_ptr<CallbackAlert> weak;
        {
            auto alert = CallbackAlert::create("Title", "Message");
            alert->addButtonWithTitle("OK", [&] { ran = true; });
            alert->dismissOnAppResign(autoDismiss);
            alert->show();
            weak = alert;
        }
        // Sending the app to the background and back is the only event here; no button is pressed
        // in the dismissing case.
        app.sendToBackground();
        app.returnToForeground();
        dispatch::RunLoop::main().drain();
        if (autoDismiss) {
            EXPECT_TRUE(AlertPanelView::visibleAlerts().empty());
            EXPECT_TRUE(weak.expired());
            // Dismissal on resign runs no button's block.
            EXPECT_FALSE(ran);
        } else {
            ASSERT_TRUE(EventInjector::pressButton("OK"));   // works as before
            EXPECT_TRUE(ran);
        }
        advance(1);
    }
}

}
