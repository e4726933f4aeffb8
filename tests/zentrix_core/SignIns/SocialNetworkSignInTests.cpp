/*
 * Exercises SocialNetworkSignIn against a SimulatedSocialNetwork whose answers each test reshapes
 * through answers(): reachability, whether the user is logged in or cancels, whether the profile
 * request fails and whether publish permission is granted. The sign-in is wired into a
 * ZentrixAppDelegate, so login callbacks arrive through the app's URL entry as they would from the
 * system. settle() drains the main run loop so queued work has finished before checks, and
 * sessionOpenNotification posts are counted to show when a session really opened.
 */
#include "src/Classes/SignIns/SocialNetworkSignIn.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/SignIns/SignIns.h"
#include "tests/zentrix_core/MakerServer/MakerServerFixture.h"

namespace socialnetworksignintests {

namespace {

class SocialNetworkSignInTest : public MakerServerTest {
protected:
    // The same simulated network is handed to the sign-in and kept here, so tests can both steer
    // its answers and inspect its session.
    std::shared_ptr<SimulatedSocialNetwork> network = std::make_shared<SimulatedSocialNetwork>();
    std::shared_ptr<SocialNetworkSignIn> social = std::make_shared<SocialNetworkSignIn>(network);
    std::shared_ptr<ZentrixAppDelegate> shell;
    int sessionsOpened = 0;
    NotificationCenter::Token observer = 0;

    void SetUp() override
    {
        MakerServerTest::SetUp();
        observer = NotificationCenter::defaultCenter().addObserver(SocialNetworkSignIn::sessionOpenNotification,
                                                                   nullptr, [this](const auto&) { ++sessionsOpened; });
        ZentrixAppDelegate::Neighbours neighbours;
        // SignIns needs a Flickr sign-in too; it is built from empty settings and not exercised
        // here.
        neighbours.signIns = std::make_shared<SignIns>(
            social, FlickrSignIn::create({}, SecretStore::standard(), UserDefaults::standardUserDefaults()));
        shell = std::make_shared<ZentrixAppDelegate>(std::move(neighbours));
        app.setDelegate(shell);
    }

    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(observer);
        app.setDelegate(nullptr);
        MakerServerTest::TearDown();
    }

    // Reads the current answers, lets the test change some fields and writes them all back, so
    // untouched fields keep values set by earlier calls.
    void answers(const std::function<void(SimulatedSocialNetwork::Answers&)>& change)
    {
        SimulatedSocialNetwork::Answers a = network->answers();
        change(a);
        network->setAnswers(a);
    }

    static void settle() { dispatch::RunLoop::main().drain(); }
};

}

TEST_F(SocialNetworkSignInTest, AnUnreachableNetworkOpensNothing)
{
    answers([](auto& a) { a.reachable = false; });
    EXPECT_FALSE(social->openSessionWithAllowLoginUI(true));
    EXPECT_FALSE(social->inFb());
    EXPECT_FALSE(network->hasActiveSession());
}

TEST_F(SocialNetworkSignInTest, ALoginThroughTheInterfaceComesBackAsAUrlAndTheProfileConfirmsIt)
{
    // With login UI allowed and no kept login, the call returns false because no session is open
    // yet, but the sign-in is marked in progress and the login interface is shown.
    EXPECT_FALSE(social->openSessionWithAllowLoginUI(true));
    EXPECT_TRUE(social->inFb());
    EXPECT_TRUE(network->isShowingLoginInterface());

    EXPECT_TRUE(app.openURLFromSystem(SimulatedSocialNetwork::loginCallbackURL()));
    settle();
    EXPECT_EQ(sessionsOpened, 1);
    EXPECT_TRUE(network->isOpen());

    // The next time a kept login opens at once.
    EXPECT_TRUE(social->openSessionWithAllowLoginUI(false));
    settle();
    EXPECT_EQ(sessionsOpened, 2);
}

TEST_F(SocialNetworkSignInTest, ACancelledOrFailedLoginEndsTheSignInWithAnAlert)
{
    answers([](auto& a) { a.userCancels = true; });
    social->openSessionWithAllowLoginUI(true);
    EXPECT_TRUE(app.openURLFromSystem(SimulatedSocialNetwork::loginCallbackURL()));
    settle();
    EXPECT_FALSE(social->inFb());
    EXPECT_FALSE(network->hasActiveSession());
    EXPECT_EQ(sessionsOpened, 0);
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->title(), "Sorry");

    // Not signing in: the network's URLs are no longer taken.
    EXPECT_FALSE(app.openURLFromSystem(SimulatedSocialNetwork::loginCallbackURL()));

    // A kept login whose profile request fails (it has expired) posts nothing, says so, and is closed, so that
    // the next try shows the login interface instead of failing silently again.
    frontAlert()->dismissWithClickedButtonIndex(0, false);
    settle();
    answers([](auto& a) {
        a.userCancels = false;
        a.loggedIn = true;
        a.profileFails = true;
    });
    EXPECT_TRUE(social->openSessionWithAllowLoginUI(false));
    settle();
    EXPECT_EQ(sessionsOpened, 0);
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->title(), "Sorry");
    EXPECT_EQ(frontAlert()->message(), "The login has expired");
    EXPECT_FALSE(social->inFb());
    EXPECT_FALSE(network->isOpen());
    EXPECT_FALSE(social->openSessionWithAllowLoginUI(true));
    EXPECT_TRUE(network->isShowingLoginInterface());
}

TEST_F(SocialNetworkSignInTest, PublishingAsksForPermissionOnlyWhenItIsNotHeld)
{
    answers([](auto& a) { a.loggedIn = true; });
    social->openSessionWithAllowLoginUI(false);
    settle();

    struct Case {
        const char* name;
        bool cancels;
        bool granted;
        bool runs;
        bool alert;
    };
    // refused ends in an alert; cancelled runs nothing and says nothing although permission would
    // be granted; granted runs the action after the grant.
    for (const Case& c : {Case{"refused", false, false, false, true}, Case{"cancelled", true, true, false, false},
                          Case{"granted", false, true, true, false}}) {
        SCOPED_TRACE(c.name);
        answers([&](auto& a) {
            a.userCancels = c.cancels;
            a.permissionGranted = c.granted;
        });
        bool ran = false;
        social->performPublishAction([&] { ran = true; });
        settle();
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(bool(frontAlert()), c.alert);
        if (c.alert) {
            // Pressing OK as a user would also checks that the alert has that button.
            ASSERT_TRUE(ui::EventInjector::pressButton("OK"));
        }
        dispatch::RunLoop::main().advance(1);
    }

    // Held now: it runs at once, asking nothing (a refusal would not matter).
    answers([](auto& a) { a.permissionGranted = false; });
    bool ran = false;
    social->performPublishAction([&] { ran = true; });
    // Checked without settle(), so the action ran inside performPublishAction itself.
    EXPECT_TRUE(ran);
}

// The pairs of a query, decoded; pairs without "=" or whose value is no text are left out, and the last
// result is kept.
TEST_F(SocialNetworkSignInTest, UrlParametersAreSplitAndDecoded)
{
    // noequals, bad and notext drop out; "x=1=2" yields "1", so text after a second "=" is lost.
    const std::map<std::string, std::string> expected{{"access_token", "a b/é"}, {"empty", ""}, {"x", "1"}};
    EXPECT_EQ(social->parseURLParams("access_token=a%20b%2F%C3%A9&noequals&empty=&bad=%ZZ&notext=%FF&x=1=2"), expected);
    EXPECT_EQ(social->urlParams(), expected);
    EXPECT_TRUE(social->parseURLParams("").empty());
}

TEST_F(SocialNetworkSignInTest, ThePostsOutcomeAlert)
{
    // nullopt stands for success: an empty title with the success message; an error shows its
    // description under "Error".
    SocialNetworkSignIn::showAlert(std::nullopt);
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->title(), "");
    EXPECT_EQ(frontAlert()->message(), "Successfully posted.");
    frontAlert()->dismissWithClickedButtonIndex(0, false);
    SocialNetworkError error;
    error.localizedDescription = "The network is down";
    SocialNetworkSignIn::showAlert(error);
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->title(), "Error");
    EXPECT_EQ(frontAlert()->message(), "The network is down");
}

}
