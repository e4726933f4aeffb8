#pragma once
#include <cstdint>

namespace services {

struct Coordinate {
    double latitude = 0;    // degrees, north positive
    double longitude = 0;   // degrees, east positive
    bool operator==(const Coordinate&) const = default;
};

// One fix, as the platform's location object carries it.
struct Location {
    Coordinate coordinate;
    double altitude = 0;             // metres above sea level
    double horizontalAccuracy = 5;   // metres; negative means the coordinate is not valid
    double verticalAccuracy = 5;
    double timestamp = 0;   // seconds since 1970
    double speed = -1;      // metres a second, negative when unknown
    double course = -1;     // degrees from north, negative when unknown
};

// How the user has answered the location prompt, numbered as the platform numbers it.
enum class LocationAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4
};

// Error codes of location failures, as the platform numbers them.
namespace locationerror {
inline constexpr int LocationUnknown = 0;
inline constexpr int Denied = 1;
}

}
