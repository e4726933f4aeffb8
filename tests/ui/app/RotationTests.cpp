#include "tests/support/UiTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/events/EventInjector.h"

#include <string>
#include <vector>

namespace rotationtests {

using namespace ui;

namespace {

// A screen that records the rotation calls it hears and the size of its view at each.
struct Screenful : ViewController {
    explicit Screenful(uint32_t supported = InterfaceOrientationMask::AllButUpsideDown, bool autorotates = true)
        : supported(supported), autorotates(autorotates)
    {
    }
    uint32_t supportedInterfaceOrientations() const override { return supported; }
    bool shouldAutorotate() const override { return autorotates; }
    bool prefersStatusBarHidden() const override { return hidesStatusBar; }
    void willRotateToInterfaceOrientation(InterfaceOrientation o, double) override { note("will", o); }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double) override { note("animate", o); }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override { note("did", o); }
    void note(const std::string& call, InterfaceOrientation o)
    {
        heard.push_back(call + " " + std::to_string(int(o)) + " " + std::to_string(int(view().bounds().width())) + "x"
                        + std::to_string(int(view().bounds().height())));
    }
    uint32_t supported;
    bool autorotates;
    bool hidesStatusBar = false;
    std::vector<std::string> heard;
};

class Rotation : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Device::current().setOrientation(DeviceOrientation::Portrait);
        window->setRootViewController(root);
    }
    void TearDown() override
    {
        Device::current().setOrientation(DeviceOrientation::Portrait);
        UiTest::TearDown();
    }
    // Presents `top` full screen inside a navigation controller over the portrait-only root, as the capture
    // screen opens the Library and the review.
    std::shared_ptr<NavigationController> presentInNavigation(std::shared_ptr<ViewController> top)
    {
        auto navigation = std::make_shared<NavigationController>(std::move(top));
        navigation->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        root->presentViewController(navigation, true);
        advance(1);
        return navigation;
    }

    std::shared_ptr<Screenful> root = std::make_shared<Screenful>(InterfaceOrientationMask::Portrait);
};

}

TEST_F(Rotation, TurningReachesTheScreensOnTopWithTheScreenTurned)
{
    auto library = std::make_shared<Screenful>();
    auto navigation = presentInNavigation(library);
    auto review = std::make_shared<Screenful>();
    navigation->pushViewController(review, false);
    auto panel = std::make_shared<AlertPanelView>("Saving", "");
    panel->show();

    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 852, 393}));
    EXPECT_EQ(window->frame(), (Rect{0, 0, 852, 393}));
    // The pushed screen on top turns, with its view at the new size from the animation on; the one beneath it
    // on the stack and the covered root hear nothing.
    advance(Application::rotationDuration);
    EXPECT_EQ(review->heard, (std::vector<std::string>{"will 3 393x852", "animate 3 852x393", "did 1 852x393"}));
    EXPECT_TRUE(library->heard.empty());
    EXPECT_TRUE(root->heard.empty());
    EXPECT_EQ(root->view().bounds().size, (Size{393, 852}));
    EXPECT_EQ(navigation->toolbar().frame(), (Rect{0, 393 - NavigationBar::height, 852, NavigationBar::height}));
    // An alert over everything stays in the middle of the turned screen.
    EXPECT_EQ(panel->center(), (Point{426, 196.5}));
    panel->dismissWithClickedButtonIndex(0, false);

    // Back on the stack, the screen beneath takes the turned size.
    navigation->popViewController(false);
    EXPECT_EQ(library->view().bounds().size, (Size{852, 393}));
}

TEST_F(Rotation, TheScreenOnTopDecidesWhetherTheInterfaceTurns)
{
    struct Case {
        const char* name;
        uint32_t supported;
        bool autorotates;
        InterfaceOrientation expected;
    };
    const Case cases[] = {
        {"turns", InterfaceOrientationMask::AllButUpsideDown, true, InterfaceOrientation::LandscapeRight},
        {"portrait only", InterfaceOrientationMask::Portrait, true, InterfaceOrientation::Portrait},
        {"refuses to turn", InterfaceOrientationMask::AllButUpsideDown, false, InterfaceOrientation::Portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto top = std::make_shared<Screenful>(c.supported, c.autorotates);
        // The navigation answers as its top screen does, whatever it would answer itself.
        auto navigation = presentInNavigation(top);
        EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
        EXPECT_EQ(Application::shared().statusBarOrientation(), c.expected);
        advance(1);
        EXPECT_EQ(top->heard.empty(), c.expected == InterfaceOrientation::Portrait);
        navigation->dismissViewController(false);
        advance(1);
        Device::current().setOrientation(DeviceOrientation::Portrait);
    }
}

// The status bar is asked of the screen on top, through a navigation to its top screen, as turning is.
TEST_F(Rotation, TheScreenOnTopDecidesWhetherTheStatusBarShows)
{
    Application& app = Application::shared();
    EXPECT_FALSE(app.isStatusBarHidden());
    auto bare = std::make_shared<Screenful>();
    bare->hidesStatusBar = true;
    auto navigation = presentInNavigation(std::make_shared<Screenful>());
    EXPECT_FALSE(app.isStatusBarHidden());
    navigation->pushViewController(bare, false);
    EXPECT_TRUE(app.isStatusBarHidden());
    navigation->popViewController(false);
    EXPECT_FALSE(app.isStatusBarHidden());
    navigation->dismissViewController(false);
    advance(1);
    root->hidesStatusBar = true;
    EXPECT_TRUE(app.isStatusBarHidden());
    root->hidesStatusBar = false;
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.isStatusBarHidden()) << "hidden by the application whatever the screen prefers";
}

TEST_F(Rotation, APortraitScreenComesBackUprightAndALandscapeOneFollowsTheDevice)
{
    auto review = std::make_shared<Screenful>();
    auto navigation = presentInNavigation(review);
    EventInjector::rotateDevice(DeviceOrientation::LandscapeRight);
    advance(1);
    ASSERT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);

    // Closing over the portrait-only root turns the interface back before the root is shown, whole.
    navigation->dismissViewController(true);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(root->view().frame(), (Rect{0, 0, 393, 852}));
    advance(1);
    EXPECT_EQ(root->view().frame(), (Rect{0, 0, 393, 852}));
    EXPECT_TRUE(root->heard.empty());

    // The device is still held in landscape: a screen that turns comes up as it is held, from its first frame,
    // as it would stand after a turn.
    auto library = std::make_shared<Screenful>();
    auto libraryNavigation = std::make_shared<NavigationController>(library);
    libraryNavigation->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    root->presentViewController(libraryNavigation, true);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(library->view().bounds().size, (Size{852, 393}));
    advance(1);
    EXPECT_EQ(library->view().bounds().size, (Size{852, 393}));

    // Closed while held upright over a screen that turns, what comes back is upright at once too.
    auto player = std::make_shared<Screenful>(InterfaceOrientationMask::Landscape);
    player->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    library->presentViewController(player, false);
    EventInjector::rotateDevice(DeviceOrientation::Portrait);
    ASSERT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    player->dismissViewController(true);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(library->view().bounds().size, (Size{393, 852}));
}

// A sheet lies over a screen and stands as that screen does: over an upright-only screen it stays upright however
// the phone turns (the screen behind it is not turned), over one that turns it turns with it, both coming up and
// turned afterwards.
TEST_F(Rotation, ASheetTurnsWithTheScreenItLiesOverAndNeverTurnsThatScreen)
{
    Application& app = Application::shared();
    auto settings = std::make_shared<Screenful>(InterfaceOrientationMask::Portrait);
    auto navigation = presentInNavigation(settings);
    auto sheet = std::make_shared<Screenful>(InterfaceOrientationMask::All);
    ASSERT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::PageSheet);
    navigation->presentViewController(sheet, true);
    advance(1);
    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    advance(1);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(settings->view().bounds().size, (Size{393, 852}));
    EXPECT_TRUE(settings->heard.empty());
    EXPECT_TRUE(sheet->heard.empty());
    sheet->dismissViewController(true);
    advance(1);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    navigation->dismissViewController(true);
    advance(1);

    // Over a screen that turns, held sideways: the sheet comes up turned, and turns back with its screen.
    auto review = std::make_shared<Screenful>();
    navigation = presentInNavigation(review);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    auto mail = std::make_shared<Screenful>(InterfaceOrientationMask::All);
    navigation->presentViewController(mail, true);
    EXPECT_EQ(mail->view().bounds().width(), 852);
    advance(1);
    EventInjector::rotateDevice(DeviceOrientation::Portrait);
    advance(1);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(mail->view().bounds().width(), 393);
}

// A turn while a screen closes is the screen coming back's to answer: over the upright-only root the interface
// stays upright, during the closing and after it, and the screen that turns, opened again, comes up as the phone
// is held.
TEST_F(Rotation, ATurnWhileAScreenClosesIsAnsweredByTheScreenComingBack)
{
    Application& app = Application::shared();
    auto review = std::make_shared<Screenful>();
    auto navigation = presentInNavigation(review);
    navigation->dismissViewController(true);
    advance(ViewController::transitionDuration / 3);
    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    advance(1);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(root->view().frame(), (Rect{0, 0, 393, 852}));
    EXPECT_TRUE(root->heard.empty());

    auto again = std::make_shared<Screenful>();
    presentInNavigation(again);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(again->view().bounds().size, (Size{852, 393}));
}

// What the application writes as the device's orientation stands until the sensors read again, which they do
// right after when notifications are generated (else when they are begun): they tell how the device is held,
// whatever was written, and a screen then comes up as the phone is held.
TEST_F(Rotation, AWrittenOrientationIsReadOverByHowTheDeviceIsHeld)
{
    Device& device = Device::current();
    ASSERT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    int told = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(DeviceOrientationDidChangeNotification, &device,
                                                                    [&](const Notification&) { ++told; });
    EventInjector::rotateDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(told, 0) << "nobody generates notifications yet";
    device.writeOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait) << "the sensors read only once they are begun";

    device.beginGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(device.orientation(), DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(told, 1);

    // Written as it is held, the reading is told too: a listener that missed a turn hears where the phone is.
    device.writeOrientation(DeviceOrientation::LandscapeLeft);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(told, 2);
    device.writeOrientation(DeviceOrientation::Portrait);
    dispatch::RunLoop::main().drain();
    presentInNavigation(std::make_shared<Screenful>());
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(told, 3);
    device.endGeneratingDeviceOrientationNotifications();
    NotificationCenter::defaultCenter().removeObserver(observer);
}

}
