#pragma once
#include "platform/services/RemoteNotifications.h"

#include <functional>
#include <memory>

class ServerRequests;

// The application's side of push notifications: the token and the notifications go to the server requests, a
// notification while running is dropped during a run on the visible capture screen in single-shot mode, and
// whether a notification came (gotPush) is kept here.
class AppPushNotifications : public RemoteNotificationsDelegate {
public:
    // `runOnVisibleScreen`: a run is under way on the capture screen, which is visible.
    AppPushNotifications(std::shared_ptr<ServerRequests> serverRequests, std::function<bool()> runOnVisibleScreen)
        : m_serverRequests(std::move(serverRequests)), m_runOnVisibleScreen(std::move(runOnVisibleScreen))
    {
    }

    // The payload a launch was given.
    void handleLaunchOptions(const plist::Dict& options);

    bool gotPush() const { return m_gotPush; }
    void setGotPush(bool got) { m_gotPush = got; }

    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(const Error& error) override;
    void didReceiveRemoteNotification(const plist::Dict& payload) override;

private:
    const std::shared_ptr<ServerRequests> m_serverRequests;
    const std::function<bool()> m_runOnVisibleScreen;
    bool m_gotPush = false;
};
