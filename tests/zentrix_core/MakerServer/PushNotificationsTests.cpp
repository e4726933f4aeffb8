/*
 * Tests PushNotifications against the loopback server. Registration turns the device token into
 * upper-case hex, stores it, and sends the device details as a percent-encoded query to
 * /push/zentrix.php. View and click reports go to their own scripts and carry UNREG while no token
 * exists. Payloads that arrive at launch or while the application runs are checked case by case
 * for the address opened, whether the store sheet is shown, what the alert says, and how many
 * reports reach the server. The Host built in setup lets the tests record setGotPush calls and
 * supply the controller that presents sheets.
 */
#include "src/Classes/MakerServer/PushNotifications.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/Keys.h"
#include "tests/zentrix_core/MakerServer/MakerServerFixture.h"

namespace pushnotificationstests {

namespace {

class PushNotificationsTest : public MakerServerTest {
protected:
    // Every value passed to host.setGotPush, in order; each payload case expects exactly one
    // false.
    std::vector<bool> gotPushChanges;
    // Becomes the window's root in setup, so it can present the store sheet.
    std::shared_ptr<ui::ViewController> captureScreen = std::make_shared<ui::ViewController>("ZentrixViewController");
    std::shared_ptr<PushNotifications> push;

    void SetUp() override
    {
        MakerServerTest::SetUp();
        window->setRootViewController(captureScreen);
        PushNotifications::Host host;
        host.setGotPush = [this](bool got) { gotPushChanges.push_back(got); };
        // Sheets are presented from this controller, so they show up as its
        // presentedViewController.
        host.presenter = [this] { return captureScreen; };
        push = std::make_shared<PushNotifications>(MakerServer(server->host()), std::move(host));
        // Clears identifiers recorded by earlier tests, so loadedIdentifiers reflects only this
        // test.
        StoreProductSheet::clearRecordsForTesting();
    }

    static plist::Dict payload(plist::Value param, const std::string& value)
    {
        return plist::Dict{
            {"aps", plist::Dict{{"alert", "A new photo pack is out"}, {"param", param}, {"value", value}}}};
    }
};

}

TEST_F(PushNotificationsTest, TheRegistrationCarriesEachDetailIntactOverHttps)
{
    // An apostrophe, ampersand, equals sign, hash, plus, spaces and a non-ASCII letter would each
    // break or change a query if sent without percent-encoding.
    ui::Device::current().setName("Ann's iPhone & co = #1 + more ü");
    // Four bytes give eight digits: 0x0a "0A", 0xff "FF", 0x00 "00", 0x7b "7B".
    push->didRegisterForRemoteNotificationsWithDeviceToken({0x0a, 0xff, 0x00, 0x7b});
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(keys::devicePushToken), "0AFF007B");

    ASSERT_TRUE(waitForRequests(1));
    ASSERT_FALSE(server->requests().empty());
    // split decodes the query, so the name is compared as it was set, not in its encoded form.
    auto [path, query] = split(server->requests()[0].target);
    EXPECT_EQ(path, "/push/zentrix.php");
    const ui::Device& device = ui::Device::current();
    // Device details are read back from ui::Device rather than written out, so the expectation
    // holds on whatever model setup applies.
    const net::QueryItems expected{{"uid", "0AFF007B"},   {"n", "Ann's iPhone & co = #1 + more ü"},
                                   {"sn", "iOS"},         {"sv", device.systemVersion()},
                                   {"m", device.model()}, {"lm", device.localizedModel()},
                                   {"ui", "0"},           {"ifv", device.identifierForVendor()},
                                   {"av", "699"}};
    EXPECT_EQ(query, expected);
    // 36 characters is the length of a hyphenated UUID string.
    EXPECT_EQ(device.identifierForVendor().size(), 36u);
}

TEST_F(PushNotificationsTest, ReportsBeforeARegistrationCarryUnreg)
{
    // Both reports are sent before any registration, so each carries uid=UNREG.
    push->trackPushReceived();
    push->trackPushClicked();
    ASSERT_TRUE(waitForRequests(2));
    std::vector<std::string> targets;
    for (const auto& request : server->requests())
        targets.push_back(request.target);
    // The two reports can arrive in either order, so they are sorted before the comparison.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets,
              (std::vector<std::string>{"/push/trackPushClick.php?uid=UNREG&appid=1",
                                        "/push/trackPushView.php?uid=UNREG&appid=1"}));
}

TEST_F(PushNotificationsTest, PayloadsAtLaunchAndWhileRunning)
{
    struct Case {
        const char* name;
        plist::Value param;
        std::string value;
        std::string opened;   // the address followed; empty: the payload asks for nothing this application does
        bool storeSheet;
        std::optional<plist::Dict> whole = {};   // in place of an "aps" of param and value
    };
    // Only the first two cases lead anywhere: a store number opens the itms-apps address and the
    // store sheet, and a web address opens as given. The rest lead nowhere: another kind, a param
    // that is not text, this application's own scheme, a script address, a store number with extra
    // text, a value that is not text, no aps, and an aps that is not a dictionary.
    const std::vector<Case> cases{
        {"store page", "iTunes", "284882215", "itms-apps://itunes.apple.com/app/id284882215", true},
        {"web address", "URL", "https://tessaro.example/news?a=1", "https://tessaro.example/news?a=1", false},
        {"another kind", "Other", "https://tessaro.example/", "", false},
        {"a kind that is not text", plist::Value(int64_t(3)), "https://tessaro.example/", "", false},
        {"this application's own URL", "URL", "zentrix://ztintent", "", false},
        {"a script address", "URL", "javascript:alert(1)", "", false},
        {"a store number that is not one", "iTunes", "284882215&x=1", "", false},
        {"a value that is not text", "URL", "", "", false,
         plist::Dict{{"aps", plist::Dict{{"alert", "A new photo pack is out"}, {"param", "URL"}, {"value", 7}}}}},
        {"no aps", "", "", "", false, plist::Dict{{"alert", "A new photo pack is out"}}},
        {"an aps that is not a dictionary", "", "", "", false, plist::Dict{{"aps", "URL"}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At launch: reported as seen and followed, then opened; or nothing at all.
        app.resetForTesting();
        app.addInstalledScheme("itms-apps");
        const size_t before = server->requests().size();
        const plist::Dict sent = c.whole ? *c.whole : payload(c.param, c.value);
        // The payload is wrapped under the remote-notification launch-option key, the way it
        // arrives at launch.
        push->handleLaunchOptions({{RemoteNotifications::launchOptionsRemoteNotificationKey, sent}});
        if (c.opened.empty()) {
            EXPECT_TRUE(app.openedURLs().empty());
        } else {
            EXPECT_EQ(app.openedURLs(), std::vector<std::string>{c.opened});
            // A followed payload at launch adds two requests to those made before.
            ASSERT_TRUE(waitForRequests(before + 2));
        }

        // While running: the alert, with "View" only for something to follow; the view report at once.
        app.resetForTesting();
        app.addInstalledScheme("itms-apps");
        const size_t beforeRunning = server->requests().size();
        gotPushChanges.clear();
        push->didReceiveRemoteNotification(sent);
        auto alert = frontAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Notification");
        // The message is the aps alert text only when aps exists and is a dictionary; otherwise it
        // is empty.
        const bool readableAps = !c.whole || (c.whole->contains("aps") && c.whole->at("aps").dictPtr());
        EXPECT_EQ(alert->message(), readableAps ? "A new photo pack is out" : "");
        // "View" appears only when there is something to follow, and "Close" is always the last
        // button.
        ASSERT_EQ(alert->numberOfButtons(), c.opened.empty() ? 1 : 2);
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->numberOfButtons() - 1), "Close");
        ASSERT_TRUE(waitForRequests(beforeRunning + 1));

        if (c.opened.empty()) {
            ASSERT_TRUE(ui::EventInjector::pressButton("Close"));
            EXPECT_TRUE(app.openedURLs().empty());
        } else {
            ASSERT_TRUE(ui::EventInjector::pressButton("View"));
            // Pressing View sends a second report beyond the one made on arrival.
            ASSERT_TRUE(waitForRequests(beforeRunning + 2));
            if (c.storeSheet) {
                ASSERT_FALSE(StoreProductSheet::loadedIdentifiers().empty());
                // The sheet is loaded with the bare store number, not the itms-apps address.
                EXPECT_EQ(StoreProductSheet::loadedIdentifiers().back(), c.value);
                auto* sheet = dynamic_cast<StoreProductViewController*>(captureScreen->presentedViewController());
                ASSERT_TRUE(sheet);
                // Finishing the sheet and advancing the manual clock by one lets the dismissal
                // run, after which nothing is presented.
                sheet->sheet().done();
                dispatch::RunLoop::main().advance(1);
                EXPECT_FALSE(captureScreen->presentedViewController());
            } else {
                EXPECT_EQ(app.openedURLs(), std::vector<std::string>{c.opened});
            }
        }
        // Each received notification calls setGotPush exactly once with false, whether or not it
        // leads anywhere.
        EXPECT_EQ(gotPushChanges, std::vector<bool>{false});
        // Advancing the clock lets this case's pending work finish before the next case resets the
        // application.
        dispatch::RunLoop::main().advance(1);
    }
}

TEST_F(PushNotificationsTest, ATokenIsTwoUpperCaseDigitsPerByte)
{
    // An empty token gives an empty string; otherwise each byte becomes two upper-case hex digits,
    // so 0xab gives "AB".
    EXPECT_EQ(PushNotifications::stringWithDeviceToken({}), "");
    EXPECT_EQ(PushNotifications::stringWithDeviceToken({0x00, 0x01, 0xab, 0xff}), "0001ABFF");
}

}
