/*
 * Opens a social network session, uses m_inFb to record whether a login is under way, and gates
 * posting on the publish permission. State changes arrive through sessionStateChanged: an open
 * session is confirmed by reading the user's own profile before the open notification is posted,
 * and a closed or failed one clears the token. Callbacks hold a weak reference, so an answer that
 * arrives after this object is gone changes nothing.
 */
#include "src/Classes/SignIns/SocialNetworkSignIn.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/PercentEncoding.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

#include <algorithm>

namespace {

constexpr char publishActions[] = "publish_actions";
constexpr char publishStream[] = "publish_stream";
constexpr char friendsAudience[] = "friends";

}

// Without reachability nothing starts and m_inFb stays as it was. Otherwise m_inFb is set before
// the request, so the login callback is routed here while the login runs.
bool SocialNetworkSignIn::openSessionWithAllowLoginUI(bool allowLoginUI)
{
    if (!m_network->isReachable())
        return false;
    m_inFb = true;
    std::weak_ptr<SocialNetworkSignIn> weakSelf = weak_from_this();
    return m_network->openActiveSessionWithReadPermissions(
        allowLoginUI, [weakSelf](SocialSessionState state, const std::optional<SocialNetworkError>& error) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (error)
                zlog::info("FB Error ", error->localizedDescription);
            zlog::info("Open Session called..");
            self->sessionStateChanged(state, error);
        });
}

// Any error is shown after the state is handled, so a failed login both clears the token and tells
// the user.
void SocialNetworkSignIn::sessionStateChanged(SocialSessionState state, const std::optional<SocialNetworkError>& error)
{
    zlog::info("Facebook session state changed...");
    switch (state) {
    case SocialSessionState::Open:
        if (m_network->isOpen()) {
            std::weak_ptr<SocialNetworkSignIn> weakSelf = weak_from_this();
            // The notification waits for the profile read, so observers hear only of sessions that
            // can be used.
            m_network->requestMe([weakSelf](const std::optional<SocialNetworkError>& failed) {
                if (!failed) {
                    NotificationCenter::defaultCenter().post(sessionOpenNotification);
                    return;
                }
                // A session whose own profile cannot be read (an expired login) cannot post: it is closed, so
                // that the next try shows the login interface, and the user is told why nothing was sent.
                if (auto self = weakSelf.lock()) {
                    self->m_inFb = false;
                    self->m_network->closeAndClearTokenInformation();
                }
                Utils::showOKAlert(localized("Sorry"), localized(failed->localizedDescription));
            });
        }
        break;
    case SocialSessionState::Closed:
        zlog::info("Facebook session state closed...");
        m_inFb = false;
        // Closed falls through, so both closing states clear m_inFb and the stored token.
        [[fallthrough]];
    case SocialSessionState::ClosedLoginFailed:
        zlog::info("Facebook session failed...");
        m_inFb = false;
        m_network->closeAndClearTokenInformation();
        break;
    case SocialSessionState::Created:
    case SocialSessionState::Opening: break;
    }
    if (error)
        Utils::showOKAlert(localized("Sorry"), localized(error->localizedDescription));
}

// When publish_actions is already held, the action runs at once. Otherwise publish_stream is asked
// for with friends as the audience, and the action runs on success. A cancel by the user skips the
// alert but still calls refused, when one was given.
void SocialNetworkSignIn::performPublishAction(std::function<void()> action, std::function<void()> refused)
{
    const std::vector<std::string> held = m_network->permissions();
    if (std::find(held.begin(), held.end(), publishActions) != held.end()) {
        action();
        return;
    }
    m_network->requestNewPublishPermissions(
        {publishStream}, friendsAudience,
        [action = std::move(action), refused = std::move(refused)](const std::optional<SocialNetworkError>& error) {
            if (!error) {
                action();
                return;
            }
            if (!error->userCancelled)
                Utils::showOKAlert(localized("Permission Denied"), localized("Unable to get permission to post"));
            if (refused)
                refused();
        });
}

void SocialNetworkSignIn::ClearFBCredentials() { m_network->closeAndClearTokenInformation(); }

// Splits on '&', then on the first '='. For example, "a=1&b&c=x%20y=z" gives a=1 and c="x y"; b
// has no '=' and is skipped. A value that fails decoding or is not valid UTF-8 drops its pair, and
// a repeated key keeps the last value.
std::map<std::string, std::string> SocialNetworkSignIn::parseURLParams(const std::string& query)
{
    std::map<std::string, std::string> params;
    size_t start = 0;
    // Using <= keeps a trailing empty piece; an empty query runs once with an empty pair and
    // yields nothing.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = std::string_view(query).substr(start, end - start);
        start = end + 1;
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Only the text up to a further "=" is the value.
        const std::string_view value = pair.substr(equals + 1, pair.find('=', equals + 1) - equals - 1);
        Result<std::string> decoded = net::percentDecode(value);
        if (decoded && utf8::isValid(*decoded))
            params[std::string(pair.substr(0, equals))] = std::move(*decoded);
    }
    m_urlParams = params;
    return params;
}

// Without an error, the success alert is shown with an empty title.
void SocialNetworkSignIn::showAlert(const std::optional<SocialNetworkError>& error)
{
    if (error)
        Utils::showOKAlert(localized("Error"), localized(error->localizedDescription));
    else
        Utils::showOKAlert("", localized("Successfully posted."));
}
