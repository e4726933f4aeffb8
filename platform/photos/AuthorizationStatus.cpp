/*
 * Maps a status name to its enum value, ignoring ASCII case.
 */
#include "platform/photos/AuthorizationStatus.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace photos {

std::optional<AuthorizationStatus> authorizationStatusNamed(std::string_view name)
{
    std::string lower(name);
    // The unsigned char parameter keeps tolower defined for bytes above 127; "NotDetermined" and
    // "NOTDETERMINED" both become "notdetermined".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "notdetermined")
        return AuthorizationStatus::NotDetermined;
    if (lower == "restricted")
        return AuthorizationStatus::Restricted;
    if (lower == "denied")
        return AuthorizationStatus::Denied;
    if (lower == "authorized")
        return AuthorizationStatus::Authorized;
    if (lower == "limited")
        return AuthorizationStatus::Limited;
    // An empty or unknown name, such as "authorised", gives nullopt.
    return std::nullopt;
}

}
