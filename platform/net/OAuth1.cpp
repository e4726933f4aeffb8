/*
 * Signs requests for OAuth 1.0a with HMAC-SHA1. authorizationHeader takes the oauth_ parameters
 * from protocolParameters and adds the form pairs. signatureBaseString merges those with the URL's
 * own query, then encodes, sorts and joins them behind the method and base URI. The signature is
 * appended only after signing. The time stamp and nonce are passed in, so fixed values give a
 * repeatable signature.
 */
#include "platform/net/OAuth1.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/WallClock.h"
#include "platform/net/NetLibraries.h"
#include "platform/net/Url.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <random>

namespace net::oauth1 {

namespace {

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The URL without its query and fragment, scheme and host in lower case, the scheme's default port left out.
std::string baseStringUri(const std::string& url)
{
    Result<Url> parsed = Url::parse(url);
    // An unparsable URL is used as given rather than failing the signature.
    if (!parsed)
        return url;
    const std::string scheme = lowercase(parsed->scheme);
    std::string base = scheme + "://" + lowercase(parsed->host);
    const bool defaultPort =
        parsed->port == 0 || (scheme == "http" && parsed->port == 80) || (scheme == "https" && parsed->port == 443);
    if (!defaultPort)
        base += ":" + std::to_string(parsed->port);
    return base + (parsed->path.empty() ? "/" : parsed->path);
}

QueryItems queryOf(const std::string& url)
{
    Result<Url> parsed = Url::parse(url);
    if (!parsed || parsed->query.empty())
        return {};
    // A query of the form "a&b=c" has pairs without "="; they count as names with empty values.
    QueryItems items;
    size_t start = 0;
    const std::string& query = parsed->query;
    // The loop runs while start <= size, so a trailing '&' yields one more, empty pair: "a&b=c&"
    // gives (a,""), (b,c), ("","").
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        std::string name = equals == std::string::npos ? pair : pair.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        // '+' becomes a space before decoding, so only "%2B" yields a plus; a part that fails to
        // decode keeps its raw text.
        std::replace(name.begin(), name.end(), '+', ' ');
        std::replace(value.begin(), value.end(), '+', ' ');
        items.emplace_back(percentDecode(name).valueOr(name), percentDecode(value).valueOr(value));
        start = end + 1;
    }
    return items;
}

}

std::string signatureBaseString(const std::string& method, const std::string& url, const QueryItems& parameters)
{
    std::vector<std::pair<std::string, std::string>> encoded;
    // The URL's own query pairs are signed too, decoded and then encoded again so that every pair
    // uses one encoding.
    for (const auto& [name, value] : queryOf(url))
        encoded.emplace_back(percentEncode(name), percentEncode(value));
    for (const auto& [name, value] : parameters) {
        // The signature cannot sign itself, and realm is kept out of the signed set.
        if (name == "oauth_signature" || name == "realm")
            continue;
        encoded.emplace_back(percentEncode(name), percentEncode(value));
    }
    // Sorting the encoded pairs orders them by name, then by value for repeated names, byte by
    // byte.
    std::sort(encoded.begin(), encoded.end());
    std::string normalized;
    for (const auto& [name, value] : encoded) {
        if (!normalized.empty())
            normalized += '&';
        normalized += name + '=' + value;
    }
    std::string upperMethod = method;
    std::transform(upperMethod.begin(), upperMethod.end(), upperMethod.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return upperMethod + '&' + percentEncode(baseStringUri(url)) + '&' + percentEncode(normalized);
}

std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret)
{
    // Both secrets are encoded and joined by '&' even when the token secret is empty, giving a key
    // such as "cs&".
    const std::string key = percentEncode(consumerSecret) + '&' + percentEncode(tokenSecret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // OpenSSL must be set up before HMAC; this may be the process's first use of it.
    setUpLibraries();
    HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(baseString.data()),
         baseString.size(), digest, &length);
    return base64::encode(std::span<const uint8_t>(digest, length));
}

QueryItems protocolParameters(const Credentials& credentials, const std::string& timestamp, const std::string& nonce,
                              const QueryItems& extra)
{
    QueryItems parameters{{"oauth_consumer_key", credentials.consumerKey},
                          {"oauth_nonce", nonce},
                          {"oauth_signature_method", "HMAC-SHA1"},
                          {"oauth_timestamp", timestamp},
                          {"oauth_version", "1.0"}};
    if (!credentials.token.empty())
        parameters.emplace_back("oauth_token", credentials.token);
    parameters.insert(parameters.end(), extra.begin(), extra.end());
    return parameters;
}

std::string authorizationHeader(const std::string& method, const std::string& url, const QueryItems& formParameters,
                                const Credentials& credentials, const std::string& timestamp, const std::string& nonce,
                                const QueryItems& extra)
{
    QueryItems oauth = protocolParameters(credentials, timestamp, nonce, extra);
    // The form parameters are signed but not written into the header.
    QueryItems allParameters = oauth;
    allParameters.insert(allParameters.end(), formParameters.begin(), formParameters.end());
    const std::string signature = hmacSha1Signature(signatureBaseString(method, url, allParameters),
                                                    credentials.consumerSecret, credentials.tokenSecret);
    oauth.emplace_back("oauth_signature", signature);

    std::string header = "OAuth ";
    for (size_t i = 0; i < oauth.size(); ++i) {
        if (i)
            header += ", ";
        header += percentEncode(oauth[i].first) + "=\"" + percentEncode(oauth[i].second) + '"';
    }
    return header;
}

// Truncates to whole seconds.
std::string currentTimestamp() { return std::to_string(int64_t(secondsSince1970())); }

std::string randomNonce()
{
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // One engine per thread, seeded once, so threads share no generator state.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // sizeof alphabet counts the terminating NUL, so the last index is 61 and all 62 letters and
    // digits can be picked.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string nonce(32, ' ');
    for (char& c : nonce)
        c = alphabet[pick(engine)];
    return nonce;
}

}
