/*
 * Keeps one Flickr OAuth context and one shared request for the process, both made lazily under a
 * mutex, while the token and its secret live in the secret store. A sign-in runs in steps:
 * beginAuthorization fetches a request token, and the delegate stores it as pending and opens the
 * authorisation page. handleCallbackURL then checks the callback against that token and fetches
 * the access token, which the delegate stores. The request's session info names the step it
 * awaits; while it is non-empty no other step starts, so every path clears it.
 */
#include "src/Classes/SignIns/FlickrSignIn.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/FlickrResponse.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/Keys.h"

namespace {

constexpr char testLoginMethod[] = "flickr.test.login";
constexpr char writePermission[] = "write";

}

// Empty keys are not refused here: create only warns, and isSetUp then stays false, so no request
// is ever sent.
FlickrSignIn::Settings FlickrSignIn::settingsFromAppInfo()
{
    const AppInfo& info = AppInfo::main();
    return {info.string("ZTFlickrAPIKey"),
            info.string("ZTFlickrSharedSecret"),
            {info.string("ZTFlickrRESTURL"), info.string("ZTFlickrRequestTokenURL"),
             info.string("ZTFlickrAuthorizeURL"), info.string("ZTFlickrAccessTokenURL"),
             info.string("ZTFlickrUploadURL")}};
}

// The token is moved before the sign-in exists, so flickrContext, which reads only the secret
// store, still finds a token that was left in the settings.
std::shared_ptr<FlickrSignIn> FlickrSignIn::create(Settings settings, SecretStore secrets, UserDefaults& defaults)
{
    if (settings.apiKey.empty() || settings.sharedSecret.empty())
        zlog::warning("Flickr sign-in needs the ZTFlickrAPIKey and ZTFlickrSharedSecret settings");
    moveTokenFromDefaults(defaults, secrets);
    return std::shared_ptr<FlickrSignIn>(new FlickrSignIn(std::move(settings), std::move(secrets)));
}

// Returns early when neither key is in the settings, so the move happens at most once. An
// incomplete pair is dropped without being stored. Only a failed store keeps both keys, so the
// next launch tries again.
void FlickrSignIn::moveTokenFromDefaults(UserDefaults& defaults, SecretStore& secrets)
{
    if (!defaults.hasKey(keys::flickrOAuthToken) && !defaults.hasKey(keys::flickrOAuthTokenSecret))
        return;
    const std::string token = defaults.stringForKey(keys::flickrOAuthToken);
    const std::string secret = defaults.stringForKey(keys::flickrOAuthTokenSecret);
    if (!token.empty() && !secret.empty()) {
        if (Result<void> moved =
                secrets.setSecrets({{kStoredAuthTokenKeyName, token}, {kStoredAuthTokenSecretKeyName, secret}});
            !moved) {
            zlog::error("Flickr token left in the settings, the secret store cannot take it: ", moved.error().message);
            return;
        }
    }
    defaults.removeObjectForKey(keys::flickrOAuthToken);
    defaults.removeObjectForKey(keys::flickrOAuthTokenSecret);
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::error("Settings without the Flickr token not saved: ", saved.error().message);
    zlog::info("Flickr token moved from the settings to the secret store");
}

// Built once, under the mutex, with whatever the store holds at that moment (empty strings when
// nothing is stored); later token changes go through setAndStoreFlickrAuthToken rather than a
// rebuilt context.
std::shared_ptr<FlickrAPIContext> FlickrSignIn::flickrContext()
{
    std::lock_guard lock(m_mutex);
    if (!m_context) {
        m_context =
            std::make_shared<FlickrAPIContext>(m_settings.apiKey, m_settings.sharedSecret, m_settings.endpoints);
        m_context->setOAuthToken(m_secrets.secretForKey(kStoredAuthTokenKeyName).value_or(""),
                                 m_secrets.secretForKey(kStoredAuthTokenSecretKeyName).value_or(""));
    }
    return m_context;
}

// flickrContext is called before the lock is taken because it locks the same non-recursive mutex.
// The delegate is a weak reference, which works only because create makes the object through a
// shared_ptr.
std::shared_ptr<FlickrAPIRequest> FlickrSignIn::flickrRequest()
{
    auto context = flickrContext();
    std::lock_guard lock(m_mutex);
    if (!m_request) {
        m_request = FlickrAPIRequest::create(context);
        m_request->setDelegate(weak_from_this());
    }
    return m_request;
}

// Reads the store each time rather than the context, so the answer reflects what a relaunch would
// find.
bool FlickrSignIn::hasStoredLogin() const
{
    return !m_secrets.secretForKey(kStoredAuthTokenKeyName).value_or("").empty()
        && !m_secrets.secretForKey(kStoredAuthTokenSecretKeyName).value_or("").empty();
}

// Either value empty means signing out. If storing fails, the context still holds the new token,
// but only for this run.
void FlickrSignIn::setAndStoreFlickrAuthToken(const std::string& token, const std::string& secret)
{
    if (!token.empty() && !secret.empty()) {
        flickrContext()->setOAuthToken(token, secret);
        if (Result<void> stored =
                m_secrets.setSecrets({{kStoredAuthTokenKeyName, token}, {kStoredAuthTokenSecretKeyName, secret}});
            !stored)
            zlog::error("Flickr token not stored: ", stored.error().message);
        return;
    }
    flickrContext()->setOAuthToken({}, {});
    if (Result<void> removed = m_secrets.removeSecrets({kStoredAuthTokenKeyName, kStoredAuthTokenSecretKeyName});
        !removed)
        zlog::error("Flickr token not removed: ", removed.error().message);
}

// Without keys, or without a token on the context, there is nothing to test. The marker is set
// before the call so the answer is recognised as the check, and it is cleared when the call cannot
// start, so later steps are not blocked.
void FlickrSignIn::authorizeFlickr()
{
    if (!isSetUp() || flickrContext()->OAuthToken().empty())
        return;
    auto request = flickrRequest();
    if (!request->sessionInfo().empty()) {
        zlog::info("Already running some other request");
        return;
    }
    request->setSessionInfo(kCheckTokenStep);
    if (!request->callAPIMethodWithGET(testLoginMethod))
        request->setSessionInfo({});
}

// A failure to send clears the marker at once; a failure reported later arrives through
// flickrAPIRequestDidFailWithError.
bool FlickrSignIn::beginAuthorization()
{
    if (!isSetUp()) {
        zlog::warning("Flickr sign-in not started: the application has no Flickr keys");
        return false;
    }
    auto request = flickrRequest();
    if (!request->sessionInfo().empty()) {
        zlog::info("Already running some other request");
        return false;
    }
    request->setSessionInfo(kGetRequestTokenStep);
    if (!request->fetchOAuthRequestTokenWithCallbackURL(callbackURL)) {
        request->setSessionInfo({});
        return false;
    }
    return true;
}

bool FlickrSignIn::isAuthorizationPending() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.has_value();
}

bool FlickrSignIn::handleCallbackURL(const std::string& url)
{
    auto request = flickrRequest();
    if (!request->sessionInfo().empty()) {
        zlog::info("Already running some other request");
        return true;
    }
    // The pending token is copied under the lock and the lock released, since the delegate writes
    // it from the request's answers.
    std::optional<RequestToken> pending;
    {
        std::lock_guard lock(m_mutex);
        pending = m_pending;
    }
    if (!pending) {
        zlog::warning("Flickr callback refused: no sign-in of this application is pending");
        return false;
    }
    std::optional<flickr::OAuthCallback> callback = flickr::extractOAuthCallback(url, callbackURL);
    if (!callback) {
        zlog::warning("Cannot obtain token/secret from the Flickr callback");
        return false;
    }
    // A callback for another token is refused but leaves the sign-in pending, so the right
    // callback can still arrive.
    if (callback->token != pending->token) {
        zlog::warning("Flickr callback refused: it is not for the pending request token");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pending.reset();   // one callback per sign-in
    }
    // Pending was cleared before this fetch, so a repeated callback is refused even if the fetch
    // later fails.
    request->setSessionInfo(kGetAccessTokenStep);
    if (!request->fetchOAuthAccessTokenWithRequestToken(pending->token, pending->secret, callback->verifier)) {
        request->setSessionInfo({});
        return false;
    }
    return true;
}

void FlickrSignIn::post() { NotificationCenter::defaultCenter().post(updateAuthInfoNotification, this); }

void FlickrSignIn::flickrAPIRequestDidObtainOAuthRequestToken(FlickrAPIRequest& request, const std::string& token,
                                                              const std::string& secret)
{
    // The marker is cleared before the page opens, so the callback that follows is not turned away
    // as another running request.
    request.setSessionInfo({});
    {
        std::lock_guard lock(m_mutex);
        m_pending = RequestToken{token, secret};
    }
    ui::Application::shared().openURL(flickrContext()->userAuthorizationURLWithRequestToken(token, writePermission));
}

void FlickrSignIn::flickrAPIRequestDidObtainOAuthAccessToken(FlickrAPIRequest& request, const std::string& token,
                                                             const std::string& secret, const std::string&,
                                                             const std::string& userName, const std::string&)
{
    // The full name and NSID are not used; the marker is cleared only after the token is stored
    // and observers are told.
    setAndStoreFlickrAuthToken(token, secret);
    zlog::info("flickr name ", userName);
    post();
    request.setSessionInfo({});
}

void FlickrSignIn::flickrAPIRequestDidCompleteWithResponse(FlickrAPIRequest& request, const plist::Dict& response)
{
    // Only the token check logs the name and posts; any other completed call just frees the
    // request.
    if (request.sessionInfo() == kCheckTokenStep) {
        zlog::info("flickr name ", flickr::stringAtKeyPath(response, "user.username._text").value_or(""));
        post();
    }
    request.setSessionInfo({});
}

void FlickrSignIn::showFailure(const FlickrError& error)
{
    std::make_shared<ui::AlertView>(localized("API Failed"), error.description, std::weak_ptr<ui::AlertViewDelegate>{},
                                    localized("Dismiss"))
        ->show();
}

void FlickrSignIn::showNotSetUp()
{
    std::make_shared<ui::AlertView>(localized("Flickr Is Not Set Up"),
                                    localized("This copy of Zentrix has no Flickr key, so nothing can be sent to "
                                              "Flickr."),
                                    std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"))
        ->show();
}

void FlickrSignIn::flickrAPIRequestDidFailWithError(FlickrAPIRequest& request, const FlickrError& error)
{
    const std::string marker = request.sessionInfo();
    // Only the request-token step forgets the pending sign-in; before an access-token fetch,
    // handleCallbackURL has already cleared it.
    const bool startingSignIn = marker == kGetRequestTokenStep;
    // Cleared on failure too, so one failed request never blocks every later sign-in.
    request.setSessionInfo({});
    if (startingSignIn) {
        std::lock_guard lock(m_mutex);
        m_pending.reset();
    }
    // Only a refused token is forgotten: without a network the stored one may still be good.
    if (marker == kCheckTokenStep && error.kind == FlickrErrorKind::Authentication)
        setAndStoreFlickrAuthToken({}, {});
    zlog::warning("Flickr request failed: ", error.description);
    // The start-up test stays quiet without a network; a sign-in someone just asked for, at either step, does not.
    if (marker != kCheckTokenStep || error.kind != FlickrErrorKind::Transport)
        showFailure(error);
    // A failed token check or access-token fetch posts, so observers refresh after the token may
    // have been cleared.
    if (!startingSignIn)
        post();
}
