#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class RemoteNotificationsDelegate {
public:
    virtual ~RemoteNotificationsDelegate() = default;
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(const Error&) {}
    virtual void didReceiveRemoteNotification(const plist::Dict& /*payload*/) {}
};

// Push notifications. Registration answers with this installation's device token: 32 random bytes made on the
// first registration and kept under the home, so the token stays the same from launch to launch. Payloads
// arrive through deliver() (the system's side: tests, the script driver), or in the launch options.
class RemoteNotifications {
public:
    static RemoteNotifications& shared();

    // The key of the launch options under which a payload that launched the application travels.
    static constexpr char launchOptionsRemoteNotificationKey[] = "UIApplicationLaunchOptionsRemoteNotificationKey";

    void setDelegate(std::weak_ptr<RemoteNotificationsDelegate> delegate);

    // The delegate hears the token, or the failure, on the main queue.
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const;

    // The system's side.
    // While set, registrations fail with this error (no network, no entitlement).
    void setRegistrationError(std::optional<Error> error);
    // A payload for the running application, handed to the delegate on the main queue.
    void deliver(plist::Dict payload);

    void resetForTesting();

private:
    RemoteNotifications() = default;
    std::weak_ptr<RemoteNotificationsDelegate> delegate() const;

    mutable std::mutex m_mutex;   // guards everything below
    std::weak_ptr<RemoteNotificationsDelegate> m_delegate;
    std::optional<Error> m_registrationError;
    bool m_registered = false;
};
