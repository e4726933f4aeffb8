/*
 * Drives CapturePrompts through a host made of lambdas over this fixture's fields, on the manual
 * run-loop clock, and tells which alerts show by their tags. Each test sets counters and flags in
 * the user defaults and in the fields, asks for a prompt, advances the clock and presses buttons
 * by their titles through the event injector. The host records what the prompts ask of the screen
 * in calls and keeps any presented sheet. The tests then read the outcome from calls, presented,
 * visible and the defaults.
 */
#include "src/Classes/Capture/CapturePrompts.h"

#include "platform/services/MailComposeViewController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/Keys.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

namespace capturepromptstests {

namespace {

class CapturePromptsTest : public CaptureScreenTest {
protected:
    // What the host reports back: setIsVisible also writes visible, stopRun clears running, and
    // reachable gates isReachable.
    bool visible = true;
    bool running = false;
    bool reachable = true;
    // Names of the host actions in the order they were called: stop, reviews, help or settings.
    std::vector<std::string> calls;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presented;
    std::shared_ptr<CapturePrompts> prompts;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        // A key, visible window over the whole main screen exists before the prompts are made.
        // Mail sending is allowed by default, and only the Yes test turns it off.
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        MailComposer::setCanSendMail(true);
        makePrompts();
    }

    void makePrompts()
    {
        CapturePrompts::Host host;
        host.isVisible = [this] { return visible; };
        host.setIsVisible = [this](bool v) { visible = v; };
        host.runActive = [this] { return running; };
        host.stopRun = [this] {
            calls.push_back("stop");
            running = false;
        };
        // Only the store's web host can answer as reachable, and only while reachable is true; any
        // other name is unreachable.
        host.isReachable = [this](const std::string& name) {
            return reachable && name == CapturePrompts::storeWebHost;
        };
        host.gotoReviews = [this] { calls.push_back("reviews"); };
        host.openHelpScreen = [this] { calls.push_back("help"); };
        host.showSettings = [this] { calls.push_back("settings"); };
        // present and dismissPresented hold and drop a single sheet, so presented is null again
        // once the prompts dismiss it.
        host.present = [this](std::shared_ptr<ui::ViewController> sheet) { presented = std::move(sheet); };
        host.dismissPresented = [this] { presented.reset(); };
        prompts = CapturePrompts::create(std::move(host));
    }

    void TearDown() override
    {
        // Alerts still up are dismissed with index -1 and no animation while prompts still exists,
        // ahead of the base class's own sweep.
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        prompts.reset();
        window.reset();
        // Restored because YesWritesTheMailOnlyWhenTheDeviceCanSendOne leaves it false partway
        // through.
        MailComposer::setCanSendMail(true);
        CaptureScreenTest::TearDown();
    }

    // The tags of the alerts now visible, in the order visibleAlerts gives them; an empty vector
    // means no prompt is up.
    static std::vector<int> alertTags()
    {
        std::vector<int> tags;
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            tags.push_back(alert->tag());
        return tags;
    }

    void press(const std::string& button)
    {
        // The button is found by its title, and a failed press fails the test with that title. One
        // second then passes so the click is handled.
        ASSERT_TRUE(ui::EventInjector::pressButton(button).ok()) << button;
        advance(1);
    }
};

}

TEST_F(CapturePromptsTest, EachPromptComesOneSecondAfterItWasAskedForOnlyWhenItsCounterReachedTen)
{
    struct Case {
        const char* name;
        int64_t count;
        bool visible, running, autoOn, reachable, background;
        bool shown;
    };
    const std::vector<Case> cases{
        {"ten launches", 10, true, false, false, true, false, true},
        {"nine launches", 9, true, false, false, true, false, false},
        {"covered by another screen", 12, false, false, false, true, false, false},
        {"over an automatic run", 12, true, true, true, true, false, false},
        {"a run without capture at launch", 12, true, true, false, true, false, true},
        {"in the background", 12, true, false, false, true, true, false},
        {"store unreachable (rate prompt only)", 12, true, false, false, false, false, true},
    };
    // Every case runs for both prompts: rate uses the review counter and rateTag, friend uses the
    // mail counter and friendMailTag.
    for (bool rate : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(rate ? "rate: " : "friend: ") + c.name);
            defaults().setInteger(c.count, rate ? keys::countv699Review : keys::countv699Mail);
            defaults().setBool(c.autoOn, keys::isAutoOn);
            visible = c.visible;
            running = c.running;
            reachable = c.reachable;
            if (c.background)
                ui::Application::shared().sendToBackground();
            rate ? prompts->showReviewIfNeeded() : prompts->showFriendMailPopIfNeeded();
            // At 0.9 s no alert is up, and at 1.1 s the prompt is up only where the case allows
            // it. So each prompt comes about one second after it is asked for.
            advance(0.9);
            EXPECT_TRUE(alertTags().empty());
            advance(0.2);
            // Reachability matters only to the rate prompt. In the store-unreachable case expected
            // is true for friend (true && true) and false for rate (true && false).
            const bool expected = c.shown && (!rate || c.reachable);
            EXPECT_EQ(alertTags(),
                      expected ? std::vector<int>{rate ? CapturePrompts::rateTag : CapturePrompts::friendMailTag}
                               : std::vector<int>{});
            for (auto& alert : ui::AlertPanelView::visibleAlerts())
                alert->dismissWithClickedButtonIndex(-1, false);
            // Each case starts from a reset application and a new prompts object, so a move to the
            // background or a shown prompt does not carry into the next case.
            ui::Application::shared().resetForTesting();
            makePrompts();
        }
    }
}

TEST_F(CapturePromptsTest, OnlyOneOfTwoPromptsAskedForWithinASecondShows)
{
    defaults().setInteger(10, keys::countv699Mail);
    defaults().setInteger(10, keys::countv699Review);
    prompts->showFriendMailPopIfNeeded();
    advance(0.5);
    prompts->showReviewIfNeeded();
    advance(0.1);
    prompts->showFriendMailPopIfNeeded();   // asked again: the pending check starts over
    advance(0.8);
    // Timeline: friend asked at 0, review at 0.5, friend again at 0.6. At 1.4 neither is due,
    // since review comes at 1.5 and friend at 1.6.
    EXPECT_TRUE(alertTags().empty());
    // At 1.55 only the review check has come due, so only the rate alert is up.
    advance(0.15);
    EXPECT_EQ(alertTags(), std::vector<int>{CapturePrompts::rateTag});
    advance(0.5);   // the friend check ran meanwhile and found the rate prompt up
    EXPECT_EQ(alertTags(), std::vector<int>{CapturePrompts::rateTag});
    EXPECT_TRUE(prompts->reviewDialogShown());
    EXPECT_FALSE(prompts->friendDialogShown());

    // While it is up, asking again schedules nothing.
    prompts->showFriendMailPopIfNeeded();
    // Two seconds pass while the rate alert is up, and still only one alert shows.
    advance(2);
    EXPECT_EQ(alertTags().size(), 1u);
}

TEST_F(CapturePromptsTest, TheButtonsSettleOrRestartEachPrompt)
{
    struct Case {
        bool rate;
        const char* button;
        std::vector<std::string> calls;
        int64_t count;
        bool settled;
    };
    // The deferring buttons reset the counter to 0 and leave the prompt unsettled. Refusing and
    // accepting keep the counter at 10 and set the settled key, and only the five-star answer
    // calls gotoReviews.
    const std::vector<Case> cases{
        {false, "Not Now", {}, 0, false},           {false, "No", {}, 10, true},
        {true, "Ask me later", {}, 0, false},       {true, "Yes, I'll give it 5 stars!", {"reviews"}, 10, true},
        {true, "I hate criticizing", {}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const char* countKey = c.rate ? keys::countv699Review : keys::countv699Mail;
        const char* settledKey = c.rate ? "Reviewed699" : "friend_mail_shown";
        defaults().setInteger(10, countKey);
        // The settled key is removed so each case begins unsettled.
        defaults().removeObjectForKey(settledKey);
        calls.clear();
        // These show their alert at once: press finds the button without the clock moving first.
        c.rate ? prompts->showReview() : prompts->showMailToFriendPop();
        press(c.button);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(defaults().integerForKey(countKey), c.count);
        EXPECT_EQ(defaults().boolForKey(settledKey), c.settled);
        // After any button, neither dialog counts as shown.
        EXPECT_FALSE(prompts->reviewDialogShown() || prompts->friendDialogShown());
    }
}

TEST_F(CapturePromptsTest, YesWritesTheMailOnlyWhenTheDeviceCanSendOne)
{
    // When mail cannot be sent, Yes presents nothing and does not settle the friend prompt.
    MailComposer::setCanSendMail(false);
    prompts->showMailToFriendPop();
    press("Yes!");
    EXPECT_EQ(presented, nullptr);
    EXPECT_FALSE(defaults().hasKey("friend_mail_shown"));

    MailComposer::setCanSendMail(true);
    prompts->showMailToFriendPop();
    press("Yes!");
    // When mail can be sent, Yes presents a compose sheet with no recipients and an HTML body. It
    // settles the prompt and hides the screen through setIsVisible(false).
    auto sheet = std::dynamic_pointer_cast<MailComposeViewController>(presented);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->composer().subject(), "Try Zentrix, you'll love it!");
    EXPECT_TRUE(sheet->composer().isBodyHTML());
    EXPECT_NE(sheet->composer().messageBody().find("<br/><br/><a href=\"https://itunes.apple.com/app/id"),
              std::string::npos);
    EXPECT_TRUE(sheet->composer().toRecipients().empty());
    EXPECT_TRUE(defaults().boolForKey("friend_mail_shown"));
    EXPECT_FALSE(visible);

    // A Cancelled result dismisses the sheet through dismissPresented and shows the screen again.
    prompts->friendMail().mailComposeControllerDidFinish(sheet->composer(), MailComposeResult::Cancelled, std::nullopt);
    EXPECT_EQ(presented, nullptr);
    EXPECT_TRUE(visible);
}

TEST_F(CapturePromptsTest, TheUpdateNoticeShowsOnceStopsARunAndLeadsToTheGuideOrSettings)
{
    running = true;
    // With a run going, the first call shows the update notice and stops the run through stopRun.
    // Help then calls openHelpScreen, and a second call returns false and shows nothing.
    EXPECT_TRUE(prompts->checkForAppUpdateLaunch());
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(alertTags(), std::vector<int>{CapturePrompts::updateNoticeTag});
    press("Help");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "help");
    EXPECT_FALSE(prompts->checkForAppUpdateLaunch());
    EXPECT_TRUE(alertTags().empty());

    // The buttons of a notice still up from before.
    defaults().removeObjectForKey("Version3.2_First_Launch");
    // With that key removed the notice shows again, and its Settings button calls showSettings.
    prompts->checkForAppUpdateLaunch();
    press("Settings");
    EXPECT_EQ(calls.back(), "settings");
}

TEST_F(CapturePromptsTest, ThePromotionAnswerOpensTheStorePageOnlyForBuyingWhenTheStoreIsReachable)
{
    struct Case {
        int option;
        bool reachable;
        bool opens;
        bool countRestarted;
        bool seen;
    };
    // Option 0 opens the store page only when the store is reachable, and it marks the promotion
    // seen either way. Option 1 restarts countv699 from 7 to 0 and leaves the promotion unseen.
    // Option 2 only marks it seen.
    for (const Case& c : std::vector<Case>{{0, true, true, false, true},
                                           {0, false, false, false, true},
                                           {1, true, false, true, false},
                                           {2, true, false, false, true}}) {
        SCOPED_TRACE(c.option);
        ui::Application::shared().resetForTesting();
        defaults().setInteger(7, keys::countv699);
        defaults().removeObjectForKey("promo_showed_pz");
        reachable = c.reachable;
        prompts->promotion().promoSelectedOption(c.option);
        const auto& opened = ui::Application::shared().openedURLs();
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0],
                      std::string("https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?id=")
                          + CapturePromotion::promotedStoreIdentifier + "&mt=8");
        }
        EXPECT_EQ(defaults().integerForKey(keys::countv699), c.countRestarted ? 0 : 7);
        EXPECT_EQ(defaults().boolForKey("promo_showed_pz"), c.seen);
    }
}

}
