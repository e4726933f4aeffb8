#pragma once
#include "platform/net/PercentEncoding.h"

#include <string>

// OAuth 1.0a request signing (RFC 5849) with HMAC-SHA1.
namespace net::oauth1 {

struct Credentials {
    std::string consumerKey;
    std::string consumerSecret;
    std::string token;   // empty before a token is held
    std::string tokenSecret;
};

// The signature base string: the method, the base URL (scheme and host in lower case, the default port
// dropped, no query) and every parameter (the URL's query, a form body's, the oauth_ ones) encoded, sorted by
// name then value, and joined.
std::string signatureBaseString(const std::string& method, const std::string& url, const QueryItems& parameters);

// HMAC-SHA1 of the base string keyed with the encoded secrets, in Base64.
std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret);

// The oauth_ parameters of a request (without the signature): the consumer key, the token when held, the
// method, the time stamp and nonce given, version 1.0, and any extra (oauth_callback, oauth_verifier).
QueryItems protocolParameters(const Credentials& credentials, const std::string& timestamp, const std::string& nonce,
                              const QueryItems& extra = {});

// Signs a request whose URL may carry a query (and `formParameters` a form body's pairs): the value of its
// "Authorization" header, "OAuth " with the oauth_ parameters and the signature.
std::string authorizationHeader(const std::string& method, const std::string& url, const QueryItems& formParameters,
                                const Credentials& credentials, const std::string& timestamp, const std::string& nonce,
                                const QueryItems& extra = {});

// A fresh time stamp (seconds since 1970) and a random nonce, for real requests.
std::string currentTimestamp();
std::string randomNonce();

}
