/*
 * Checks the order in which screens hear they load, appear and disappear as they are presented,
 * dismissed, shown as sheets, pushed and popped, and when a finger can reach their views. Each
 * Recorder writes "<name> <event>" lines into the fixture's one log. The fixture makes "A" the
 * window's root, then clears the log so that a test sees only its own calls, and take() hands over
 * the lines since the last call and empties the log. Animated steps write their "will" lines at
 * once and their "did" lines only once the manual clock has run the transition's duration.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/events/EventInjector.h"

#include <algorithm>
#include <string>
#include <vector>

namespace appearancetests {

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Records its life as "<name> <event>" lines in a shared log.
class Recorder : public ViewController {
public:
    // The log is held by reference and must outlive the recorder. In the fixture, log is declared
    // before root, first and second, so it already exists when their initializers bind to it.
    Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log.push_back(m_name + " load"); }
    void viewWillAppear(bool) override { m_log.push_back(m_name + " willAppear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + " didAppear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + " willDisappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + " didDisappear"); }

private:
    std::string m_name;
    Log& m_log;
};

class Appearance : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        root = std::make_shared<Recorder>("A", log);
        window->setRootViewController(root);
        // Setting the root loads it and makes it appear, which writes "A" lines. Clearing the log
        // here keeps them out of every test's expectations.
        log.clear();
    }
    // std::exchange returns the lines so far and leaves an empty log, so consecutive expectations
    // each see only what happened after the one before.
    Log take() { return std::exchange(log, {}); }
    // A full-screen navigation presented over the root, showing `first`; `second` is ready to be pushed.
    void presentNavigation()
    {
        // The first screen is pushed without animation before the navigation is shown. Full screen
        // makes the root hear that it disappears, which a sheet would not.
        nav->pushViewController(first, false);
        nav->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        root->presentViewController(nav, false);
    }

    Log log;
    std::shared_ptr<Recorder> root;
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>();
    std::shared_ptr<Recorder> first = std::make_shared<Recorder>("N1", log);
    std::shared_ptr<Recorder> second = std::make_shared<Recorder>("N2", log);
};

}

TEST_F(Appearance, RootAppearsWhenItsWindowIsShown)
{
    // A log of its own, so the fixture's root and its lines play no part. The window is not
    // visible until makeKeyAndVisible, so only the load is written before it.
    Log log;
    auto controller = std::make_shared<Recorder>("R", log);
    auto hidden = std::make_shared<Window>(Rect{0, 0, 100, 100});
    hidden->setRootViewController(controller);
    EXPECT_EQ(log, (Log{"R load"}));
    hidden->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"R load", "R willAppear", "R didAppear"}));
}

TEST_F(Appearance, FullScreenPresentAndDismissFollowThePlatformsOrder)
{
    auto b = std::make_shared<Recorder>("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    bool presented = false;
    root->presentViewController(b, true, [&] { presented = true; });
    // The presenter's willDisappear comes between the new screen's load and its willAppear. The
    // completion waits for the clock, as do the "did" lines.
    EXPECT_EQ(take(), (Log{"B load", "A willDisappear", "B willAppear"}));
    advance(ViewController::transitionDuration);
    EXPECT_EQ(take(), (Log{"B didAppear", "A didDisappear"}));
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->presentedViewController(), b.get());
    EXPECT_EQ(b->presentingViewController(), root.get());
    EXPECT_EQ(root->view().superview(), nullptr);   // covered: taken off the window

    bool dismissed = false;
    b->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_EQ(take(), (Log{"B willDisappear", "A willAppear"}));
    advance(ViewController::transitionDuration);
    EXPECT_EQ(take(), (Log{"A didAppear", "B didDisappear"}));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->view().superview(), window.get());
}

TEST_F(Appearance, APresenterAppearsAtOnceButAFingerReachesItOnlyOnceTheDismissedScreenHasGone)
{
    auto b = std::make_shared<Recorder>("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    root->presentViewController(b, false);
    // Presented without animation, the covering screen takes the finger at once.
    EXPECT_FALSE(EventInjector::reaches(root->view()));
    EXPECT_TRUE(EventInjector::reaches(b->view()));

    b->dismissViewController(true);
    // The dismissal's immediate lines end with the presenter's willAppear, though it is not yet
    // reachable.
    EXPECT_EQ(take().back(), "A willAppear");
    advance(ViewController::transitionDuration / 2);
    EXPECT_FALSE(EventInjector::reaches(root->view()));   // the fading screen still takes the touch
    advance(ViewController::transitionDuration);
    EXPECT_TRUE(EventInjector::reaches(root->view()));
    // Uncovered but hidden, the view still takes no touch.
    root->view().setHidden(true);
    EXPECT_FALSE(EventInjector::reaches(root->view()));
}

TEST_F(Appearance, ADismissalAskedWhileThePresentationRunsWaitsForItAndLeavesThePresenterShown)
{
    auto b = std::make_shared<Recorder>("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    root->presentViewController(b, true);
    advance(ViewController::transitionDuration / 2);
    bool dismissed = false;
    // Asked halfway through the presentation. Three transition durations leave room for the rest
    // of the presentation and then the whole dismissal, and the log shows the presentation's "did"
    // lines before the dismissal's first line.
    b->dismissViewController(true, [&] { dismissed = true; });
    advance(ViewController::transitionDuration * 3);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->view().superview(), window.get());
    EXPECT_EQ(b->view().superview(), nullptr);
    EXPECT_EQ(take(),
              (Log{"B load", "A willDisappear", "B willAppear", "B didAppear", "A didDisappear", "B willDisappear",
                   "A willAppear", "A didAppear", "B didDisappear"}));
}

TEST_F(Appearance, ASheetLeavesThePresenterOnScreen)
{
    auto sheet = std::make_shared<Recorder>("S", log);
    // No presentation style is set, so the default is used. The log then holds only the sheet's
    // lines: the presenter never hears it disappears or comes back.
    root->presentViewController(sheet, false);
    sheet->dismissViewController(false);
    EXPECT_EQ(take(), (Log{"S load", "S willAppear", "S didAppear", "S willDisappear", "S didDisappear"}));
}

// The screen beside a sheet stays in sight, dimmed over the whole window, and no control of it takes a touch until
// the sheet has gone: on a tablet, where the sheet is a card in the middle, as on a phone.
TEST_F(Appearance, ASheetDimsTheScreenBesideItWhichTakesNoTouchUntilItHasGone)
{
    // A tablet first, then a phone. Each applies its model and fits the window to that model's
    // screen before the sheet is presented.
    for (const char* device : {"iPad13,8", "iPhone4,1"}) {
        SCOPED_TRACE(device);
        DeviceModel::apply(*DeviceModel::find(device));
        window->setFrame(Screen::main().bounds());
        auto corner = std::make_shared<View>(Rect{0, 0, 44, 44});   // a control of the screen's top bar
        root->view().addSubview(corner);
        auto sheet = std::make_shared<Recorder>("S", log);
        root->presentViewController(sheet, false);
        EXPECT_TRUE(EventInjector::reaches(sheet->view()));
        EXPECT_FALSE(EventInjector::reaches(*corner));
        const auto& layers = window->subviews();
        // The backdrop is expected to be the window subview just below the sheet's view. The
        // assertion keeps the at - 1 below from stepping before the first subview.
        auto at = std::find(layers.begin(), layers.end(), sheet->viewPointer());
        ASSERT_NE(at, layers.begin());
        const View& backdrop = **(at - 1);
        EXPECT_EQ(backdrop.frame(), window->bounds());
        EXPECT_EQ(backdrop.backgroundColor().alpha, 0.4);

        sheet->dismissViewController(true);
        // Two transition durations let the animated dismissal finish. Afterwards only the root's
        // view is left in the window, and the corner is taken off so that the next device starts
        // without it.
        advance(ViewController::transitionDuration * 2);
        EXPECT_TRUE(EventInjector::reaches(*corner));
        EXPECT_EQ(window->subviews().size(), 1u);
        corner->removeFromSuperview();
    }
}

TEST_F(Appearance, PresentingTwiceOrFromOffScreenIsRefused)
{
    auto first = std::make_shared<Recorder>("B", log);
    auto second = std::make_shared<Recorder>("C", log);
    root->presentViewController(first, false);
    bool ran = false;
    // The root already presents a screen, so this is refused. The screen below was never shown, so
    // it is refused too, and neither completion runs.
    root->presentViewController(second, false, [&] { ran = true; });
    auto offScreen = std::make_shared<Recorder>("D", log);
    offScreen->presentViewController(second, false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(Appearance, NavigationPushAndPopTellBothControllersAndFollowThePresentation)
{
    presentNavigation();
    EXPECT_EQ(take(), (Log{"N1 load", "A willDisappear", "N1 willAppear", "N1 didAppear", "A didDisappear"}));

    // An animated push writes the covered screen's willDisappear before the pushed one's
    // willAppear. After the transition, the covered screen's didDisappear comes before the pushed
    // one's didAppear.
    nav->pushViewController(second, true);
    EXPECT_EQ(take(), (Log{"N2 load", "N1 willDisappear", "N2 willAppear"}));
    advance(ViewController::transitionDuration);
    EXPECT_EQ(take(), (Log{"N1 didDisappear", "N2 didAppear"}));
    EXPECT_EQ(second->navigationController(), nav.get());

    // An unanimated pop writes all four lines at once, and the popped controller is no longer a
    // child of the navigation.
    nav->popViewController(false);
    EXPECT_EQ(take(), (Log{"N2 willDisappear", "N1 willAppear", "N2 didDisappear", "N1 didAppear"}));
    EXPECT_EQ(second->parentViewController(), nullptr);

    // Dismissing the navigation controller takes its top controller with it.
    first->dismissViewController(false);
    // The navigation's top screen's lines wrap the root's: its willDisappear comes first and its
    // didDisappear last.
    EXPECT_EQ(take(), (Log{"N1 willDisappear", "A willAppear", "A didAppear", "N1 didDisappear"}));
}

// Back tapped while a pushed screen still slides in: the push ends first, so the screen below hears it went away
// and came back, and its view is on screen again.
TEST_F(Appearance, APopAskedWhileThePushRunsEndsThePushFirst)
{
    presentNavigation();
    take();

    nav->pushViewController(second, true);
    // Asked with no clock time between, so the push has not yet ended.
    nav->popViewController(true);
    advance(ViewController::transitionDuration);
    EXPECT_EQ(take(),
              (Log{"N2 load", "N1 willDisappear", "N2 willAppear", "N1 didDisappear", "N2 didAppear",
                   "N2 willDisappear", "N1 willAppear", "N2 didDisappear", "N1 didAppear"}));
    // The first screen's view is inside the navigation's view again.
    EXPECT_EQ(first->view().superview(), &nav->view());
    EXPECT_EQ(second->view().superview(), nullptr);
    EXPECT_EQ(nav->topViewController(), first.get());
}

// A push made while the navigation is still being presented (a quick finger on the first screen): the screen
// covered hears it went away once the presentation ends, and the pushed one hears it came.
TEST_F(Appearance, APushDuringThePresentationTellsBothControllers)
{
    nav->pushViewController(first, false);
    nav->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    root->presentViewController(nav, true);
    take();
    // Halfway through the presentation. In the log that follows, the root's didDisappear (the
    // presentation's end) falls between the push's didDisappear and didAppear lines.
    advance(ViewController::transitionDuration / 2);
    nav->pushViewController(second, true);
    advance(ViewController::transitionDuration);
    EXPECT_EQ(
        take(),
        (Log{"N2 load", "N1 willDisappear", "N2 willAppear", "N1 didDisappear", "A didDisappear", "N2 didAppear"}));
    EXPECT_TRUE(second->isAppeared());
    EXPECT_FALSE(first->isAppeared());
}

}
