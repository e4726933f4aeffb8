/*
 * Answers each registration with a 32-byte token kept in a file under the library folder, or with
 * the registration error that is set. Tokens, failures and delivered payloads go to the delegate
 * on the main queue. The mutex guards only the delegate, the error and the flag; file work and
 * delegate calls run outside it.
 */
#include "platform/services/RemoteNotifications.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <random>

namespace {

constexpr size_t tokenLength = 32;

std::filesystem::path tokenFile() { return paths::library() / "RemoteNotifications" / "device-token"; }

Result<std::vector<uint8_t>> installationToken()
{
    // Only a kept token of exactly 32 bytes is reused; a missing, unreadable or shorter file makes
    // a new one that replaces it.
    if (auto kept = files::readFile(tokenFile(), tokenLength); kept && kept->size() == tokenLength)
        return *kept;

    std::random_device random;
    std::vector<uint8_t> token(tokenLength);
    for (uint8_t& byte : token)
        byte = uint8_t(random());
    (void)beneath::makeOwnFolder(tokenFile().parent_path());   // a folder that cannot be made fails the write
    // When the token cannot be written, no token is given out: this registration fails and the
    // next one tries again.
    if (Result<void> written = files::writeAtomically(tokenFile(), token); !written)
        return written.error();
    return token;
}

}

RemoteNotifications& RemoteNotifications::shared()
{
    static RemoteNotifications notifications;
    return notifications;
}

void RemoteNotifications::setDelegate(std::weak_ptr<RemoteNotificationsDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::weak_ptr<RemoteNotificationsDelegate> RemoteNotifications::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void RemoteNotifications::registerForRemoteNotifications()
{
    std::optional<Error> failure;
    {
        std::lock_guard lock(m_mutex);
        failure = m_registrationError;
    }
    Result<std::vector<uint8_t>> token = failure ? Result<std::vector<uint8_t>>(*failure) : installationToken();
    {
        std::lock_guard lock(m_mutex);
        m_registered = token.ok();
    }
    // The delegate is read now, so one set after this call does not hear this answer, and a
    // delegate already gone hears nothing.
    dispatch::mainQueue().async([target = delegate(), token = std::move(token)] {
        auto delegate = target.lock();
        if (!delegate)
            return;
        if (token)
            delegate->didRegisterForRemoteNotificationsWithDeviceToken(*token);
        else
            delegate->didFailToRegisterForRemoteNotificationsWithError(token.error());
    });
}

bool RemoteNotifications::isRegisteredForRemoteNotifications() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

void RemoteNotifications::setRegistrationError(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_registrationError = std::move(error);
}

void RemoteNotifications::deliver(plist::Dict payload)
{
    dispatch::mainQueue().async([target = delegate(), payload = std::move(payload)] {
        if (auto delegate = target.lock())
            delegate->didReceiveRemoteNotification(payload);
    });
}

void RemoteNotifications::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    // The token file stays in place, so the next registration returns the same token.
    m_delegate.reset();
    m_registrationError.reset();
    m_registered = false;
}
