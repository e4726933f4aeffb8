/*
 * Exercises the alert panel, the system alert view and the alert controller on the UiTest fixture,
 * which supplies a key `window` and a simulated clock moved by `advance`. Each test builds an
 * alert, shows it and presses its buttons through EventInjector. It then checks the delegate
 * callbacks, recorded as strings in order, along with button indices, key-window status and the
 * list of visible alerts. Showing and hiding each fade over `AlertPanelView::fadeDuration`, so the
 * clock is moved by that amount between presenting, pressing and checking what the dismissal left
 * behind.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/controls/AlertController.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/events/EventInjector.h"

#include <string>
#include <vector>

namespace alerttests {

using namespace ui;

namespace {

// Turns every callback into a string so a whole sequence is checked with one vector comparison;
// `wasVisibleWhenClicked` captures visibility at the moment of the click, which shows the click is
// reported before the alert is hidden.
struct PanelDelegate : AlertPanelViewDelegate {
    std::vector<std::string> calls;
    bool wasVisibleWhenClicked = false;
    void alertPanelViewClickedButtonAtIndex(AlertPanelView& alert, int index) override
    {
        wasVisibleWhenClicked = alert.isVisible();
        calls.push_back("clicked " + std::to_string(index));
    }
    void willPresentAlertPanelView(AlertPanelView&) override { calls.push_back("will present"); }
    void didPresentAlertPanelView(AlertPanelView&) override { calls.push_back("did present"); }
    void alertPanelViewWillDismissWithButtonIndex(AlertPanelView&, int i) override
    {
        calls.push_back("will dismiss " + std::to_string(i));
    }
    void alertPanelViewDidDismissWithButtonIndex(AlertPanelView&, int i) override
    {
        calls.push_back("did dismiss " + std::to_string(i));
    }
};

using Alerts = UiTest;

}

// With a cancel title it takes index 0 and the other titles 1 and 2, so the appended button gets
// 3; with `std::nullopt` there is no cancel button, `cancelButtonIndex` is -1 and the first other
// title sits at 0.
TEST_F(Alerts, CancelIsIndexZeroOthersFollowAndAppendedOnesTakeTheNext)
{
    auto alert = std::make_shared<AlertPanelView>("Title", "Message", "Cancel", std::vector<std::string>{"One", "Two"});
    EXPECT_EQ(alert->addButtonWithTitle("Three"), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(alert->buttonTitleAtIndex(i), (std::vector<std::string>{"Cancel", "One", "Two", "Three"}[size_t(i)]));
    auto without = std::make_shared<AlertPanelView>("T", "M", std::nullopt, std::vector<std::string>{"Only"});
    EXPECT_EQ(without->cancelButtonIndex(), -1);
    EXPECT_EQ(without->buttonTitleAtIndex(0), "Only");
}

TEST_F(Alerts, APressTellsTheDelegateTheIndexBeforeTheAlertGoes)
{
    auto delegate = std::make_shared<PanelDelegate>();
    // After the block `weak` is the only reference the test keeps, so it not expiring shows the
    // shown alert holds a strong reference to itself.
    std::weak_ptr<AlertPanelView> weak;
    {
        auto alert =
            std::make_shared<AlertPanelView>("Notification", "Hello", "Close", std::vector<std::string>{"View"});
        alert->setDelegate(delegate);
        alert->show();
        weak = alert;
    }
    ASSERT_FALSE(weak.expired());   // a shown alert keeps itself
    Window* alertWindow = weak.lock()->alertWindow();
    EXPECT_TRUE(alertWindow->isKeyWindow());
    EXPECT_EQ(alertWindow->windowLevel(), Window::levelAlert);
    // The press waits for the presentation fade, which is when "did present" is recorded.
    advance(AlertPanelView::fadeDuration);
    ASSERT_TRUE(EventInjector::pressButton("View"));
    EXPECT_TRUE(delegate->wasVisibleWhenClicked);
    // "View" is index 1 because "Close", the cancel title, holds 0; the click and "will dismiss"
    // arrive at the press, while "did dismiss" waits for the fade out.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"will present", "did present", "clicked 1", "will dismiss 1"}));
    advance(AlertPanelView::fadeDuration);
    ASSERT_FALSE(delegate->calls.empty());
    EXPECT_EQ(delegate->calls.back(), "did dismiss 1");
    // Only when the fade out ends does the alert give up its self-reference, so the weak pointer
    // expires here and not at the press.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->isKeyWindow());   // the key status goes back
    EXPECT_TRUE(AlertPanelView::visibleAlerts().empty());
}

// Shown again while it fades out after a press, the alert comes back once it has gone, rather than never.
TEST_F(Alerts, AnAlertAskedForDuringItsFadeOutShowsAgain)
{
    auto delegate = std::make_shared<PanelDelegate>();
    auto alert = std::make_shared<AlertPanelView>("Finished?", "Sure?", "Cancel", std::vector<std::string>{"OK"});
    alert->setDelegate(delegate);
    alert->show();
    advance(AlertPanelView::fadeDuration);
    ASSERT_TRUE(EventInjector::pressButton("Cancel"));
    // The second show lands while the dismissal fade still runs; two fade durations cover the rest
    // of that fade and a full fade in.
    alert->show();   // before the fade has ended
    advance(AlertPanelView::fadeDuration * 2);
    EXPECT_TRUE(alert->isVisible());
    // Showing again while fading out does not list the alert twice.
    ASSERT_EQ(AlertPanelView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(alert->alertWindow()->isKeyWindow());
    ASSERT_FALSE(delegate->calls.empty());
    EXPECT_EQ(delegate->calls.back(), "did present");
    ASSERT_TRUE(EventInjector::pressButton("OK"));
    advance(AlertPanelView::fadeDuration);
    EXPECT_TRUE(AlertPanelView::visibleAlerts().empty());
}

// An unanimated dismissal with index -1 reports no click, only "will dismiss -1" and "did dismiss
// -1" at once; "did present" never comes, because the alert went before its presentation fade
// could finish.
TEST_F(Alerts, DismissingInCodeTellsNoPressAndAnIndexMayBeNone)
{
    auto delegate = std::make_shared<PanelDelegate>();
    auto alert = std::make_shared<AlertPanelView>("T", "M", "OK");
    alert->setDelegate(delegate);
    alert->show();
    alert->dismissWithClickedButtonIndex(-1, false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will present", "will dismiss -1", "did dismiss -1"}));
    EXPECT_FALSE(alert->isVisible());
    advance(1);   // no late "did present" for an alert already gone
    EXPECT_EQ(delegate->calls.size(), 3u);
}

// Two buttons sit side by side on one row with cancel on the left; in the stacked layout cancel
// moves below the other button, so its y is greater.
TEST_F(Alerts, ButtonsSitSideBySideOrStackedAndTheMessageFitsTheMaximumHeight)
{
    auto pair = std::make_shared<AlertPanelView>("T", "M", "Cancel", std::vector<std::string>{"OK"});
    pair->layoutIfNeeded();
    EXPECT_EQ(pair->buttonAtIndex(0)->frame().y(), pair->buttonAtIndex(1)->frame().y());
    EXPECT_LT(pair->buttonAtIndex(0)->frame().x(), pair->buttonAtIndex(1)->frame().x());
    pair->setButtonLayout(AlertButtonLayout::Stacked);
    pair->layoutIfNeeded();
    EXPECT_GT(pair->buttonAtIndex(0)->frame().y(), pair->buttonAtIndex(1)->frame().y());   // cancel at the bottom

    // 4000 'x' with a space at 40, 81, 122 and every 41 characters after, giving 40-letter words
    // the label can wrap between.
    std::string longMessage(4000, 'x');
    for (size_t i = 40; i < longMessage.size(); i += 41)
        longMessage[i] = ' ';
    auto tall = std::make_shared<AlertPanelView>("T", longMessage, "OK");
    // The height cap holds the alert at exactly 390 and leaves the message label less than that,
    // with room for the rest of the alert.
    tall->setMaxHeight(390);
    tall->layoutIfNeeded();
    EXPECT_EQ(tall->bounds().height(), 390);
    EXPECT_LT(tall->messageLabel().frame().height(), 390);
}

// The system alert takes its delegate in the constructor; the plain-text style gives it a text
// field at index 0 that the delegate reads during the click, along with the tag set on the alert.
TEST_F(Alerts, TheSystemAlertTellsItsOwnDelegateAndCarriesTextFields)
{
    struct Delegate : AlertViewDelegate {
        int tag = -1, index = -1;
        std::string typed;
        void alertViewClickedButtonAtIndex(AlertView& alert, int i) override
        {
            tag = alert.tag();
            index = i;
            typed = alert.textFieldAtIndex(0)->text();
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto alert = std::make_shared<AlertView>("ISO", "Type a value", delegate, "Cancel", std::vector<std::string>{"Ok"});
    alert->setTag(2);
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->textFieldAtIndex(0)->setKeyboardType(KeyboardType::DecimalPad);
    alert->show();
    // Cancel holds index 0, so "Ok" is the first other button at 1, the index the delegate
    // receives.
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    ASSERT_TRUE(EventInjector::tap(*alert->textFieldAtIndex(0)));
    ASSERT_TRUE(EventInjector::typeText("400"));
    ASSERT_TRUE(EventInjector::pressButton("Ok"));
    EXPECT_EQ(delegate->tag, 2);
    EXPECT_EQ(delegate->index, 1);
    EXPECT_EQ(delegate->typed, "400");
}

// An action's handler runs only after the dismissal transition ends, not at the press, so
// `handled` is still false right after the press and true one more `transitionDuration` later.
TEST_F(Alerts, AnAlertControllersHandlerRunsOnceItIsDismissed)
{
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto alert = std::make_shared<AlertController>("Quick Save", "Long press photo to quickly save to camera roll.");
    bool handled = false;
    alert->addAction({"Ok", AlertActionStyle::Default, [&] { handled = true; }});
    root->presentViewController(alert, true);
    advance(ViewController::transitionDuration);
    ASSERT_TRUE(EventInjector::pressButton("Ok"));
    EXPECT_FALSE(handled);
    advance(ViewController::transitionDuration);
    EXPECT_TRUE(handled);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(root->isAppeared());   // presented over the full screen: the presenter never left
}

}
