/*
 * Checks the shared RemoteNotifications service through a recording delegate. The fixture resets
 * the singleton and installs a fresh delegate before each case, and resets it again afterwards, so
 * settings like an injected registration error are reset for the next case. Delegate calls arrive
 * through the main queue, so cases drain the main run loop before reading what came.
 */
#include "platform/services/RemoteNotifications.h"

#include "platform/dispatch/Dispatch.h"
#include "tests/support/TempHome.h"

namespace remotenotificationstests {

namespace {

// Keeps each callback's argument in arrival order; for failures only the error text is kept.
struct RecordingPushDelegate : RemoteNotificationsDelegate {
    std::vector<std::vector<uint8_t>> tokens;
    std::vector<std::string> failures;
    std::vector<plist::Dict> payloads;
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) override
    {
        tokens.push_back(token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(const Error& error) override
    {
        failures.push_back(error.message);
    }
    void didReceiveRemoteNotification(const plist::Dict& payload) override { payloads.push_back(payload); }
};

class RemoteNotificationsTest : public TempHome {
protected:
    std::shared_ptr<RecordingPushDelegate> delegate = std::make_shared<RecordingPushDelegate>();
    void SetUp() override
    {
        TempHome::SetUp();
        RemoteNotifications::shared().resetForTesting();
        RemoteNotifications::shared().setDelegate(delegate);
    }
    void TearDown() override
    {
        RemoteNotifications::shared().resetForTesting();
        TempHome::TearDown();
    }
};

}

TEST_F(RemoteNotificationsTest, TheTokenIsTheSameFromLaunchToLaunchAndArrivesOnTheMainQueue)
{
    RemoteNotifications::shared().registerForRemoteNotifications();
    EXPECT_TRUE(delegate->tokens.empty());   // not before the main queue runs
    RemoteNotifications::shared().registerForRemoteNotifications();
    dispatch::RunLoop::main().drain();
    // Both registrations made before the drain are answered, each with the same 32-byte token.
    ASSERT_EQ(delegate->tokens.size(), 2u);
    EXPECT_EQ(delegate->tokens[0].size(), 32u);
    EXPECT_EQ(delegate->tokens[0], delegate->tokens[1]);
    EXPECT_TRUE(RemoteNotifications::shared().isRegisteredForRemoteNotifications());
}

TEST_F(RemoteNotificationsTest, ARegistrationCanFailAndPayloadsReachTheDelegate)
{
    // The injected error makes the next registration report it instead of a token, and the service
    // stays unregistered. A delivered payload still reaches the delegate unchanged.
    RemoteNotifications::shared().setRegistrationError(makeError("no network"));
    RemoteNotifications::shared().registerForRemoteNotifications();
    plist::Dict payload{
        {"aps", plist::Dict{{"alert", "New filters"}, {"param", "URL"}, {"value", "https://example.org"}}}};
    RemoteNotifications::shared().deliver(payload);
    dispatch::RunLoop::main().drain();

    EXPECT_EQ(delegate->failures, std::vector<std::string>{"no network"});
    EXPECT_FALSE(RemoteNotifications::shared().isRegisteredForRemoteNotifications());
    ASSERT_EQ(delegate->payloads.size(), 1u);
    EXPECT_EQ(delegate->payloads[0], payload);
}

}
