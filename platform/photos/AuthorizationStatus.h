#pragma once
#include <optional>
#include <string_view>

namespace photos {

// Whether the application may use the photo library, numbered as the platform numbers it.
enum class AuthorizationStatus {
    NotDetermined = 0,   // the user has not been asked yet
    Restricted = 1,      // the device does not allow it
    Denied = 2,
    Authorized = 3,
    Limited = 4,   // the user chose some photos; adding photos is allowed
};

// "notDetermined", "restricted", "denied", "authorized", "limited" (any case), as ZENTRIX_PHOTO_AUTHORIZATION
// gives them; nullopt for anything else.
std::optional<AuthorizationStatus> authorizationStatusNamed(std::string_view name);

}
