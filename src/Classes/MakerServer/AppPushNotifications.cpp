/*
 * Forwards the token and the notifications to the server requests when one was given, and records
 * in m_gotPush that a push arrived.
 */
#include "src/Classes/MakerServer/AppPushNotifications.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MakerServer/ServerRequests.h"

void AppPushNotifications::handleLaunchOptions(const plist::Dict& options)
{
    m_gotPush = true;
    if (m_serverRequests)
        m_serverRequests->handleLaunchOptions(options);
}

void AppPushNotifications::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token)
{
    if (m_serverRequests)
        m_serverRequests->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void AppPushNotifications::didFailToRegisterForRemoteNotificationsWithError(const Error& error)
{
    zlog::warning("Failed to get token, error: ", error.message);
}

void AppPushNotifications::didReceiveRemoteNotification(const plist::Dict& payload)
{
    m_gotPush = true;
    // gotPush is set before this check, so a dropped notification still counts. The notification
    // is dropped only when the callback exists, reports a run, and the shooting-mode setting reads
    // 0.
    if (m_runOnVisibleScreen && m_runOnVisibleScreen()
        && settings::readInteger(UserDefaults::standardUserDefaults(), keys::shootingMode) == 0) {
        zlog::info("Notification dropped: a run is under way");
        return;
    }
    if (m_serverRequests)
        m_serverRequests->didReceiveRemoteNotification(payload);
}
