#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/net/PercentEncoding.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Reading what Flickr answers and sends back.
namespace flickr {

// A REST answer (XML) as a dictionary, the shape callers look values up in by key path ("user.username._text"):
// an element's attributes are strings under their names, its text is "_text", its child elements are
// dictionaries under their names (an array when a name repeats). The dictionary is that of the root element
// ("rsp"), whose "stat" says "ok" or "fail". Malformed XML is an error. Linear in the answer's size.
Result<plist::Dict> parseRestResponse(std::span<const uint8_t> xml);

// The value at a key path of dictionaries, or nullopt.
std::optional<std::string> stringAtKeyPath(const plist::Dict& dict, std::string_view keyPath);

// The id of the photo an upload answer names ("<photoid>123</photoid>"), or empty.
std::string uploadedPhotoID(const plist::Dict& response);

// Whether the text can be a token, secret or verifier: 1 to 512 visible ASCII characters.
bool isTokenText(std::string_view text);

// A form-encoded OAuth answer ("oauth_token=...&oauth_token_secret=..."): its pairs when it is well formed,
// pure ASCII and holds a token and secret that look like ones; else an error that names no value.
Result<net::QueryItems> parseTokenAnswer(std::span<const uint8_t> body);

// The value of a name in the pairs, or empty.
std::string valueOf(const net::QueryItems& items, std::string_view name);

struct OAuthCallback {
    std::string token;
    std::string verifier;
};
// The request token and verifier of an authorisation callback: only for exactly `callbackURL` followed by a
// query that carries both. Anything else (another address, a fragment, a bad escape) gives nullopt.
std::optional<OAuthCallback> extractOAuthCallback(const std::string& url, const std::string& callbackURL);

}
