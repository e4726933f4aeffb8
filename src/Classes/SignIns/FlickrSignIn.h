#pragma once
#include "platform/foundation/SecretStore.h"
#include "platform/services/FlickrAPIContext.h"
#include "platform/services/FlickrAPIRequest.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class UserDefaults;

// The Flickr sign-in the application keeps for the process: the OAuth context with the stored token, the one
// request the shell signs in and tests the token with, and the authorisation callback that comes back as
// "zentrix://auth". The token and its secret live in the secret store, never in the settings.
class FlickrSignIn : public FlickrAPIRequestDelegate, public std::enable_shared_from_this<FlickrSignIn> {
public:
    // Markers of what the request is waiting for.
    static constexpr char kCheckTokenStep[] = "kCheckTokenStep";
    static constexpr char kGetAccessTokenStep[] = "kGetAccessTokenStep";
    static constexpr char kGetRequestTokenStep[] = "kGetRequestTokenStep";

    static constexpr char callbackURL[] = "zentrix://auth";
    // Posted (object: the sign-in) when a token was obtained, tested, or failed.
    static constexpr char updateAuthInfoNotification[] = "FlickrShouldUpdateAuthInfoNotification";
    // The secret store's keys.
    static constexpr char kStoredAuthTokenKeyName[] = "FlickrOAuthToken";
    static constexpr char kStoredAuthTokenSecretKeyName[] = "FlickrOAuthTokenSecret";

    struct Settings {
        std::string apiKey;
        std::string sharedSecret;
        FlickrEndpoints endpoints;
    };
    // From the "ZTFlickr..." settings of the bundle's Info.plist.
    static Settings settingsFromAppInfo();

    // Moves a token that older versions kept in the settings into the store, once.
    static std::shared_ptr<FlickrSignIn> create(Settings settings, SecretStore secrets, UserDefaults& defaults);

    // Made on first use, from any thread.
    std::shared_ptr<FlickrAPIContext> flickrContext();
    std::shared_ptr<FlickrAPIRequest> flickrRequest();

    // The application has its Flickr API key and shared secret; without them nothing is ever sent to Flickr.
    bool isSetUp() const { return !m_settings.apiKey.empty() && !m_settings.sharedSecret.empty(); }
    // Both the token and its secret are in the store.
    bool hasStoredLogin() const;
    // Both non-empty: set on the context and stored; otherwise both cleared and removed from the store.
    void setAndStoreFlickrAuthToken(const std::string& token, const std::string& secret);
    // Tests the stored token with "flickr.test.login"; called on a background thread at start-up.
    void authorizeFlickr();
    // A sign-in this application starts: a request token for the callback, then the authorisation page
    // opened with write permission. The callback is accepted only while this is pending. The person who
    // started it is told of a failure, which posts no notification: its observers would only start another.
    // False when none began (no keys, or another request runs).
    bool beginAuthorization();
    bool isAuthorizationPending() const;
    // The "zentrix://auth" callback: acted on only while a sign-in started here is pending, no other request
    // runs, and its token is the pending request token. Refusals are logged without the URL and answer false,
    // except while another request runs: the URL is taken then (true) and the sign-in stays pending.
    bool handleCallbackURL(const std::string& url);

    void flickrAPIRequestDidObtainOAuthRequestToken(FlickrAPIRequest&, const std::string& token,
                                                    const std::string& secret) override;
    void flickrAPIRequestDidObtainOAuthAccessToken(FlickrAPIRequest&, const std::string& token,
                                                   const std::string& secret, const std::string& userFullName,
                                                   const std::string& userName, const std::string& userNSID) override;
    void flickrAPIRequestDidCompleteWithResponse(FlickrAPIRequest&, const plist::Dict& response) override;
    void flickrAPIRequestDidFailWithError(FlickrAPIRequest&, const FlickrError& error) override;

    // The "API Failed" alert with the failure's description.
    static void showFailure(const FlickrError& error);
    // Tells the person that this copy of the application cannot reach Flickr.
    static void showNotSetUp();

private:
    FlickrSignIn(Settings settings, SecretStore secrets)
        : m_settings(std::move(settings)), m_secrets(std::move(secrets))
    {
    }
    static void moveTokenFromDefaults(UserDefaults& defaults, SecretStore& secrets);
    void post();

    const Settings m_settings;
    SecretStore m_secrets;
    mutable std::mutex m_mutex;   // guards the members below: the start-up test reaches them from a background thread
    std::shared_ptr<FlickrAPIContext> m_context;
    std::shared_ptr<FlickrAPIRequest> m_request;
    struct RequestToken {
        std::string token;
        std::string secret;
    };
    std::optional<RequestToken> m_pending;
};
