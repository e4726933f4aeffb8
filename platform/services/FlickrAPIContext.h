#pragma once
#include <mutex>
#include <string>

// Where the Flickr API is reached; settings, so tests point them at a loopback server.
struct FlickrEndpoints {
    std::string restURL;           // the REST methods
    std::string requestTokenURL;   // OAuth: a request token for a callback address
    std::string authorizeURL;      // OAuth: where the user grants the application access
    std::string accessTokenURL;    // OAuth: the request token and verifier exchanged for an access token
    std::string uploadURL;         // photos, as multipart form posts
};

// The application's Flickr credentials and the user's OAuth token, which every request is signed with.
// The token is read from the thread that tests it at start-up and written on the main thread.
class FlickrAPIContext {
public:
    FlickrAPIContext(std::string apiKey, std::string sharedSecret, FlickrEndpoints endpoints)
        : m_apiKey(std::move(apiKey)), m_sharedSecret(std::move(sharedSecret)), m_endpoints(std::move(endpoints))
    {
    }

    const std::string& key() const { return m_apiKey; }
    const std::string& sharedSecret() const { return m_sharedSecret; }
    const FlickrEndpoints& endpoints() const { return m_endpoints; }

    std::string OAuthToken() const;
    std::string OAuthTokenSecret() const;
    // Both at once, so a request never signs with a token and another token's secret.
    void setOAuthToken(std::string token, std::string secret);

    // The address where the user grants `permission` ("read", "write", "delete") for the request token.
    std::string userAuthorizationURLWithRequestToken(const std::string& requestToken,
                                                     const std::string& permission) const;

private:
    const std::string m_apiKey;
    const std::string m_sharedSecret;
    const FlickrEndpoints m_endpoints;
    mutable std::mutex m_mutex;   // guards the token and its secret
    std::string m_token;
    std::string m_tokenSecret;
};
