/*
 * Runs the queued alert flow. Alerts built by make() reach the PZAlertViewManager singleton 0.1 s
 * after show(). The manager puts the newest alert on its dimmed window's controller view and takes
 * older alerts off screen without dropping them from its queue. advance() drives the main run
 * loop's clock, so each fade, removal delay and delayed block can be checked at an exact moment.
 * Told records every button index from either delegate interface. Later tests check button layout,
 * message clipping, and picture alerts whose picture shape decides rotation.
 */
#include "src/Classes/PZAlertView/PZAlertView.h"
#include "src/Classes/PZAlertView/PZAlertViewManager.h"
#include "src/Classes/PZAlertView/UICustomSizedAlertView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/events/EventInjector.h"
#include "tests/support/TestImages.h"
#include "tests/support/UiTest.h"

#include <cmath>
#include <string>
#include <vector>

#include <unistd.h>

namespace pzalertviewtests {

using namespace ui;

namespace {

// Shared delegate for both alert kinds; indexes keeps every reported button index in arrival
// order, so a test can compare the whole sequence at once.
struct Told : PZAlertViewDelegate, UICustomSizedAlertViewDelegate {
    std::vector<int> indexes;
    void alertViewClickedButtonAtIndex(PZAlertView&, int i) override { indexes.push_back(i); }
    void alertViewClickedButtonAtIndex(UICustomSizedAlertView&, int i) override { indexes.push_back(i); }
};

class QueuedAlerts : public UiTest {
protected:
    // The manager singleton is destroyed after the base teardown, so each test's first instance()
    // call builds a manager with no queued alerts or window state from an earlier test.
    void TearDown() override
    {
        UiTest::TearDown();
        PZAlertViewManager::destroyInstance();
    }
    PZAlertViewManager& manager() { return PZAlertViewManager::instance(); }
    // An alert counts as shown only while its parent is the manager's controller view; a covered
    // alert stays queued but loses this parent.
    bool onScreen(const View& alert) { return alert.superview() == &manager().controller().view(); }

    // A cancel title becomes a titled cancel action, and nullopt leaves the alert without a cancel
    // button; every alert made here reports to the shared told recorder.
    std::shared_ptr<PZAlertView> make(const std::string& title, std::optional<std::string> cancel,
                                      std::vector<PZAlertAction> others, const std::string& message = "Message")
    {
        std::optional<PZAlertAction> cancelAction;
        if (cancel)
            cancelAction = PZAlertAction::titled(*cancel);
        return PZAlertView::create(title, message, told, 7, std::move(others), cancelAction, -1);
    }
    std::shared_ptr<Told> told = std::make_shared<Told>();
};

}

TEST_F(QueuedAlerts, OneAtATimeAndTheOneBelowComesBack)
{
    std::vector<std::string> ran;
    auto first = make("First", "Cancel", {PZAlertAction::withBlock("Go", [&] { ran.push_back("first"); })});
    first->show();
    EXPECT_TRUE(manager().alerts().empty());   // handed over 0.1 s after show
    advance(0.1);
    ASSERT_EQ(manager().alerts().size(), 1u);
    EXPECT_TRUE(onScreen(*first));
    EXPECT_TRUE(manager().window().isKeyWindow());

    auto second = make("Second", std::nullopt, {PZAlertAction::withBlock("Go", [&] { ran.push_back("second"); })});
    second->show();
    advance(0.1);
    ASSERT_FALSE(manager().alerts().empty());
    EXPECT_EQ(manager().alerts().front(), second);
    // At hand-over the covered alert drops straight to alpha 0, but it leaves its parent only
    // fadeDuration later.
    EXPECT_EQ(first->alpha(), 0);
    advance(PZAlertViewManager::fadeDuration);
    EXPECT_FALSE(onScreen(*first));   // covered: off the screen but kept
    EXPECT_TRUE(onScreen(*second));

    ASSERT_TRUE(EventInjector::pressButton("Go"));
    // The block runs 0.1 s after the press, not at it: at 0.09 nothing has run, and at exactly
    // 0.10 one entry is there.
    advance(0.09);
    EXPECT_TRUE(ran.empty());
    advance(0.01);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    // This alert has no cancel action, so its first other action, Go, reports index 0.
    EXPECT_EQ(told->indexes, (std::vector<int>{0}));
    EXPECT_EQ(second->clickedButton(), 0);
    // After removalDelay the pressed alert is gone, and the covered one is put back on screen at
    // full alpha.
    advance(PZQueuedAlert::removalDelay);
    EXPECT_EQ(manager().alerts().size(), 1u);
    EXPECT_TRUE(onScreen(*first));
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_NE(first->transform(), AffineTransform{});   // pulsing back in
    // 0.4 s lets the pulse settle back to the identity transform.
    advance(0.4);
    EXPECT_EQ(first->transform(), AffineTransform{});
}

TEST_F(QueuedAlerts, TheLastAlertGoneTheDimmedWindowFadesAndKeyGoesBack)
{
    auto alert = make("Only", "Cancel", {});
    alert->show();
    advance(0.1);
    // The wait of 0.2 s plus fadeDuration covers the removal and the dimmed window's fade to alpha
    // 0.
    alert->dismissWithClickedButtonIndex(-1, true);
    advance(0.2 + PZAlertViewManager::fadeDuration);
    EXPECT_TRUE(manager().alerts().empty());
    EXPECT_EQ(told->indexes, (std::vector<int>{-1}));   // the delegate still hears the index
    EXPECT_EQ(manager().window().alpha(), 0);
    // Key status goes back through a queued block, so the run loop is drained before the test
    // window is checked.
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(window->isKeyWindow());
}

// An alert handed to the manager while the last one's dimmed window fades out, as the fade begins, halfway, as it ends
// (with the fade's completion, after it, so that the completion's hand-back of the key status is still queued) or
// after it, comes in with the window: it is seen and pressed, and so is the next alert.
TEST_F(QueuedAlerts, AnAlertShownWhileTheDimmedWindowFadesOutIsSeenAndPressed)
{
    const double handOver = 0.1;   // from show to the manager
    for (double moment : {0.0, 0.1, 0.19, PZAlertViewManager::fadeDuration, 0.3}) {
        SCOPED_TRACE(moment);
        auto last = make("Last", "Cancel", {});
        last->show();
        // Let the last alert be handed over and settle before its removal is scheduled.
        advance(1);
        std::vector<std::string> ran;
        auto next = make("Next", std::nullopt, {PZAlertAction::withBlock("Go", [&] { ran.push_back("next"); })});
        // Both on the clock to its last bit: the fade's completion falls due at removal + fadeDuration.
        const double removal = dispatch::RunLoop::main().now() + handOver;
        const double handedOver = removal + moment;
        double shown = handedOver - handOver;
        // Nudge shown one representable double at a time until shown + handOver equals handedOver
        // exactly. Otherwise rounding could move the hand-over off the intended moment; for
        // example, handedOver - 0.1 + 0.1 need not give handedOver back.
        while (shown + handOver < handedOver)
            shown = std::nextafter(shown, handedOver);
        while (shown + handOver > handedOver)
            shown = std::nextafter(shown, 0.0);
        ASSERT_EQ(shown + handOver, handedOver);
        // Both events are scheduled at absolute times on the main queue, so they land on the
        // computed instants.
        dispatch::mainQueue().at(removal, [&] { manager().removeAlertView(*last); });
        dispatch::mainQueue().at(shown, [&] { next->show(); });
        advance(1);
        // Whatever the moment, next ends as the only queued alert, fully visible on an opaque key
        // window, while last is gone.
        ASSERT_EQ(manager().alerts().size(), 1u);
        EXPECT_TRUE(onScreen(*next));
        EXPECT_FALSE(onScreen(*last));
        EXPECT_EQ(next->alpha(), 1);
        EXPECT_EQ(manager().window().alpha(), 1);
        EXPECT_TRUE(manager().window().isKeyWindow());
        ASSERT_TRUE(EventInjector::pressButton("Go"));
        advance(0.5);
        EXPECT_EQ(ran, std::vector<std::string>{"next"});

        // A further alert must still bring the window back and be pressable. When it finishes, the
        // window returns to alpha 0 and key status to the test window, which leaves a clean start
        // for the next moment.
        auto later = make("Later", std::nullopt, {PZAlertAction::withBlock("Again", [&] { ran.push_back("later"); })});
        later->show();
        advance(0.5);
        EXPECT_EQ(manager().window().alpha(), 1);
        ASSERT_TRUE(EventInjector::pressButton("Again"));
        advance(1);
        EXPECT_EQ(ran, (std::vector<std::string>{"next", "later"}));
        EXPECT_TRUE(manager().alerts().empty());
        EXPECT_EQ(manager().window().alpha(), 0);
        EXPECT_TRUE(window->isKeyWindow());
    }
}

TEST_F(QueuedAlerts, RemovingACoveredAlertChangesNothingOnScreen)
{
    auto covered = make("Covered", "Cancel", {});
    auto top = make("Top", "Cancel", {});
    covered->show();
    advance(0.1);
    top->show();
    advance(0.5);
    // Removing a covered alert only drops it from the queue; the top alert, its alpha and the
    // window's alpha stay as they were.
    manager().removeAlertView(*covered);
    EXPECT_EQ(manager().alerts().size(), 1u);
    EXPECT_TRUE(onScreen(*top));
    EXPECT_EQ(top->alpha(), 1);
    EXPECT_EQ(manager().window().alpha(), 1);
}

TEST_F(QueuedAlerts, ASecondPressWhileTheFirstIsHandledDoesNothing)
{
    int runs = 0;
    auto alert = make("Once", std::nullopt, {PZAlertAction::withBlock("Delete", [&] { ++runs; })});
    alert->show();
    advance(0.5);
    ASSERT_FALSE(alert->buttons().empty());
    Button& button = *alert->buttons()[0];
    // Both taps come before any run loop turn: the second lands while the first is still pending
    // and must not run the block again.
    ASSERT_TRUE(EventInjector::tap(button));
    ASSERT_TRUE(EventInjector::tap(button));
    advance(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(QueuedAlerts, ButtonsSitSideBySideOrStackWithTheCancelButtonLower)
{
    auto pair = make("Pair", "Cancel", {PZAlertAction::titled("OK")});
    pair->show();
    ASSERT_EQ(pair->buttons().size(), 2u);
    double height = pair->frame().height();
    EXPECT_EQ(pair->buttons()[0]->frame(), (Rect{10, height - 63, 120, 43}));   // cancel on the left
    // Side by side, each button is 120 wide with 10 margins and a 10 gap (10 + 120 + 10 + 120 + 10
    // = 270, the frame width). Each row's bottom is 20 above the alert's edge: height - 63 + 43.
    EXPECT_EQ(pair->buttons()[1]->frame(), (Rect{140, height - 63, 120, 43}));
    EXPECT_EQ(pair->activeButton(), 1);
    EXPECT_EQ(pair->frame().width(), 270);

    auto three = make("Three", "Cancel", {PZAlertAction::titled("One"), PZAlertAction::titled("Two")});
    three->show();
    Rect area = three->buttonsRect();
    // Stacked, three 43-high rows plus a 10 gap above the cancel row give 139. The other actions
    // sit at area.y and area.y + 43, and cancel sits at 2 × 43 + 10 = 96.
    EXPECT_EQ(area.height(), 3 * 43 + 10);
    EXPECT_EQ(three->buttons()[1]->frame().y(), area.y());
    EXPECT_EQ(three->buttons()[2]->frame().y(), area.y() + 43);
    ASSERT_FALSE(three->buttons().empty());
    EXPECT_EQ(three->buttons()[0]->frame().y(), area.y() + 96);   // 10 below the others
    EXPECT_EQ(three->activeButton(), 0);
    EXPECT_EQ(three->frame().height(), area.maxY() + 20);
    EXPECT_EQ(three->titleRect().x(), 10);
    EXPECT_EQ(three->messageRect().y(), three->titleRect().height() + 28);
}

TEST_F(QueuedAlerts, AVeryLongMessageIsCutToWhatTheScreenLeaves)
{
    std::string message;
    for (int i = 0; i < 400; ++i)
        message += "word ";
    auto alert = make("Long", "Cancel", {PZAlertAction::titled("OK")}, message);
    alert->show();
    double T = alert->titleRect().height();
    double S = std::min(Screen::main().bounds().width(), Screen::main().bounds().height());
    // The message is cut to the shorter screen side minus the title with 25 above it, and minus
    // one 43-high button row with 40 below. A 400-word message overflows, so it lands on exactly
    // this height.
    EXPECT_EQ(alert->messageRect().height(), S - (T + 25) - (43 + 40));
}

TEST_F(QueuedAlerts, PictureAlertsRotateByTheirPicturesShape)
{
    // A per-process temp folder keeps the test's images apart from other runs.
    auto folder = std::filesystem::temp_directory_path() / ("pz-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, int w, int h) {
        auto png = imagePNGRepresentation(Image(testimages::solidBitmap(w, h, 30, 60, 90)));
        ASSERT_TRUE(files::writeAtomically(folder / name, *png));
    };
    // The tall and square pictures decide canRotate; the two 268×46 images are the button faces.
    write("Tall.png", 600, 800);
    write("Square.png", 600, 600);
    write("Yes.png", 268, 46);
    write("No.png", 268, 46);
    Bundle bundle(folder);

    auto tall = UICustomSizedAlertView::create("Tall.png", "", told, 1, "No.png", {"Yes.png"}, bundle);
    EXPECT_FALSE(tall->canRotate());
    EXPECT_EQ(tall->messageLabel(), nullptr);
    auto square = UICustomSizedAlertView::create("Square.png", "", told, 2, "No.png", {"Yes.png"}, bundle);
    EXPECT_TRUE(square->canRotate());

    tall->show();
    advance(0.5);
    // The tall alert is 288 wide, which fits the 268-wide buttons with 10 on each side.
    EXPECT_EQ(tall->frame().size, (Size{288, 400}));
    ASSERT_FALSE(tall->buttons().empty());
    EXPECT_EQ(tall->buttons()[0]->frame(), (Rect{10, 342, 268, 46}));   // cancel lowest
    EXPECT_EQ(tall->buttons()[1]->frame(), (Rect{10, 288, 268, 46}));
    // A tall picture cannot rotate, so its window supports portrait only.
    EXPECT_EQ(manager().controller().supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);

    square->show();
    advance(0.5);
    EXPECT_TRUE(manager().controller().allowRotate());   // a new window for the square one
    EXPECT_EQ(manager().controller().supportedInterfaceOrientations(), InterfaceOrientationMask::All);

    ASSERT_TRUE(EventInjector::pressButton("Yes.png"));
    EXPECT_EQ(told->indexes, (std::vector<int>{1}));   // at once, not 0.1 s later
    // The tall one comes back in a portrait window of its own, seen and pressed.
    advance(0.5);
    // Coming back, the controller no longer allows rotation and the tall alert is at full alpha.
    EXPECT_FALSE(manager().controller().allowRotate());
    EXPECT_EQ(tall->alpha(), 1);
    ASSERT_TRUE(EventInjector::pressButton("No.png"));
    EXPECT_EQ(told->indexes, (std::vector<int>{1, 0}));
    std::filesystem::remove_all(folder);
}

}
