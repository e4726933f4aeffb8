/*
 * Simulates one social network session whose outcomes come from scripted Answers, all state
 * guarded by one mutex. Opening succeeds at once from a kept login. Otherwise it opens the login
 * address and waits for handleOpenURL with the callback scheme to open or fail the session. Every
 * state change is stored and posted to the registered handler on the main queue, and every request
 * posts its completion there too, never calling it inline. Uploads need an open session and the
 * publish permission, and are kept as the encoded JPEG bytes.
 */
#include "platform/services/SimulatedSocialNetwork.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/app/Application.h"

#include <algorithm>
#include <utility>

namespace {

constexpr double uploadQuality = 0.9;
constexpr char readPermission[] = "public_profile";
// Granting the older publishing permission grants the newer one with it, as the network does.
constexpr char olderPublishPermission[] = "publish_stream";
constexpr char publishPermission[] = "publish_actions";
constexpr char loginAddress[] = "https://social.simulated/login";

// The true flag marks a user cancellation, which lets callers tell a declined login or permission
// from a failure.
SocialNetworkError cancelled() { return {"The user cancelled", true}; }

}

void SimulatedSocialNetwork::setAnswers(const Answers& answers)
{
    std::lock_guard lock(m_mutex);
    m_answers = answers;
}

SimulatedSocialNetwork::Answers SimulatedSocialNetwork::answers() const
{
    std::lock_guard lock(m_mutex);
    return m_answers;
}

bool SimulatedSocialNetwork::isReachable() const { return answers().reachable; }

std::string SimulatedSocialNetwork::loginCallbackURL() { return std::string(callbackScheme) + "://authorize"; }

bool SimulatedSocialNetwork::openActiveSessionWithReadPermissions(bool allowLoginUI, StateHandler handler)
{
    bool showLogin = false;
    {
        std::lock_guard lock(m_mutex);
        // The handler is stored even when the call then returns false, so it still hears later
        // changes.
        m_handler = std::move(handler);
        // With no kept login and no interface allowed, the session stays inactive and no state
        // change is reported.
        if (!m_answers.loggedIn && !allowLoginUI)
            return false;
        m_active = true;
        showLogin = !m_answers.loggedIn;
        // Set under the same lock as m_active, so handleOpenURL acts only when this call actually
        // showed a login.
        m_loginShown = showLogin;
    }
    if (showLogin) {
        // Opening is reported before the login address opens; the call answers false because the
        // session is not open until the callback arrives.
        changeState(SocialSessionState::Opening, std::nullopt);
        ui::Application::shared().openURL(loginAddress);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        // A kept login opens with the read permission alone; any permissions listed before are
        // replaced.
        m_permissions = {readPermission};
    }
    changeState(SocialSessionState::Open, std::nullopt);
    return true;
}

bool SimulatedSocialNetwork::handleOpenURL(const std::string& url)
{
    const std::string prefix = std::string(callbackScheme) + "://";
    // Only the scheme prefix is compared, so any callback URL of this scheme ends a pending login.
    if (url.compare(0, prefix.size(), prefix) != 0)
        return false;
    bool cancel = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_loginShown)
            return true;   // the network's own URL, with nothing waiting for it
        m_loginShown = false;
        // A cancelled login leaves loggedIn false, so the next open shows the interface again.
        cancel = m_answers.userCancels;
        if (!cancel) {
            m_answers.loggedIn = true;
            m_permissions = {readPermission};
        }
    }
    if (cancel)
        changeState(SocialSessionState::ClosedLoginFailed, cancelled());
    else
        changeState(SocialSessionState::Open, std::nullopt);
    return true;
}

void SimulatedSocialNetwork::changeState(SocialSessionState state, std::optional<SocialNetworkError> error)
{
    // The handler is copied under the lock and posted after the lock is released; the copy is the
    // handler current at this change, even if a later open replaces it.
    StateHandler handler;
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
        handler = m_handler;
    }
    if (handler)
        dispatch::mainQueue().async([handler, state, error] { handler(state, error); });
}

bool SimulatedSocialNetwork::hasActiveSession() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

bool SimulatedSocialNetwork::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_active && m_state == SocialSessionState::Open;
}

std::vector<std::string> SimulatedSocialNetwork::permissions() const
{
    std::lock_guard lock(m_mutex);
    return m_permissions;
}

bool SimulatedSocialNetwork::isShowingLoginInterface() const
{
    std::lock_guard lock(m_mutex);
    return m_loginShown;
}

void SimulatedSocialNetwork::requestMe(Completion completion)
{
    std::optional<SocialNetworkError> error;
    // The session check comes first, so a closed session reports that rather than an expired
    // login.
    if (!isOpen())
        error = SocialNetworkError{"The session is not open"};
    else if (answers().profileFails)
        error = SocialNetworkError{"The login has expired"};
    dispatch::mainQueue().async([completion = std::move(completion), error] { completion(error); });
}

void SimulatedSocialNetwork::requestNewPublishPermissions(const std::vector<std::string>& permissions,
                                                          const std::string&, Completion completion)
{
    std::optional<SocialNetworkError> error;
    {
        std::lock_guard lock(m_mutex);
        // Cancelling takes precedence over refusal, and on either no permission is added. Granted
        // ones are appended without removing duplicates.
        if (m_answers.userCancels) {
            error = cancelled();
        } else if (!m_answers.permissionGranted) {
            error = SocialNetworkError{"The permission was refused"};
        } else {
            for (const std::string& permission : permissions) {
                m_permissions.push_back(permission);
                // Asking for {"publish_stream"} leaves the list as public_profile, publish_stream,
                // publish_actions, which is the entry requestUploadPhoto looks for.
                if (permission == olderPublishPermission)
                    m_permissions.push_back(publishPermission);
            }
        }
    }
    dispatch::mainQueue().async([completion = std::move(completion), error] { completion(error); });
}

void SimulatedSocialNetwork::requestUploadPhoto(const Image& photo, Completion completion)
{
    std::optional<SocialNetworkError> error;
    // Posted as a network's own library posts a picture: coded as a JPEG, which is what goes over the network.
    Result<plist::Data> sent =
        photo.isNull() ? Result<plist::Data>(makeError("no picture")) : imageJPEGRepresentation(photo, uploadQuality);
    {
        // The picture is encoded before the lock is taken; a failed encoding is reported only
        // after the session and permission checks pass.
        std::lock_guard lock(m_mutex);
        const bool open = m_active && m_state == SocialSessionState::Open;
        const bool mayPublish =
            std::find(m_permissions.begin(), m_permissions.end(), publishPermission) != m_permissions.end();
        if (!open)
            error = SocialNetworkError{"The session is not open"};
        else if (!mayPublish)
            error = SocialNetworkError{"Publishing is not permitted"};
        else if (m_answers.uploadFails || !sent)
            error = SocialNetworkError{"The photo could not be posted"};
        else
            m_uploads.push_back(std::move(*sent));
    }
    dispatch::mainQueue().async([completion = std::move(completion), error] { completion(error); });
}

size_t SimulatedSocialNetwork::uploadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads.size();
}

std::vector<Image> SimulatedSocialNetwork::uploads() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Image> photos;
    for (const plist::Data& sent : m_uploads)
        photos.push_back(Image::withData(sent).valueOr(Image()));
    return photos;
}

void SimulatedSocialNetwork::handleDidBecomeActive()
{
    // The simulated login never leaves the application, so there is no abandoned login to end here.
}

void SimulatedSocialNetwork::closeAndClearTokenInformation()
{
    bool tell = false;
    {
        std::lock_guard lock(m_mutex);
        // Closing a session already closed tells no one again.
        tell = std::exchange(m_active, false) && m_state != SocialSessionState::Closed
            && m_state != SocialSessionState::ClosedLoginFailed;
        // The kept login is forgotten, so the next open without the login interface answers false.
        m_answers.loggedIn = false;
        m_loginShown = false;
        m_permissions.clear();
    }
    if (tell)
        changeState(SocialSessionState::Closed, std::nullopt);
}
