/*
 * Holds the application's credentials and the user's OAuth token. Each getter returns its own copy
 * taken under its own lock, and setOAuthToken replaces both token and secret under one lock.
 */
#include "platform/services/FlickrAPIContext.h"

#include "platform/net/PercentEncoding.h"

std::string FlickrAPIContext::OAuthToken() const
{
    std::lock_guard lock(m_mutex);
    return m_token;
}

std::string FlickrAPIContext::OAuthTokenSecret() const
{
    std::lock_guard lock(m_mutex);
    return m_tokenSecret;
}

void FlickrAPIContext::setOAuthToken(std::string token, std::string secret)
{
    std::lock_guard lock(m_mutex);
    m_token = std::move(token);
    m_tokenSecret = std::move(secret);
}

std::string FlickrAPIContext::userAuthorizationURLWithRequestToken(const std::string& requestToken,
                                                                   const std::string& permission) const
{
    // The request token comes first, then the permission, both form-encoded by net::buildQuery
    // after a "?" on the authorize address.
    return m_endpoints.authorizeURL + "?" + net::buildQuery({{"oauth_token", requestToken}, {"perms", permission}});
}
