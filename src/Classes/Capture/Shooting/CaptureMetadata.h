#pragma once
#include <optional>

#include "platform/foundation/PlistValue.h"
#include "platform/services/Location.h"

// The metadata dictionary stored with each photo ("m.dt"): "time", seconds since 1970 when the photo was
// processed, and "gps" when the photo is tagged: the fix as image-property GPS keys, with the signs of latitude,
// longitude and altitude in their references, and the fix's time as EXIF GPS time (UTC, "yyyy:MM:dd" and
// "HH:mm:ss.SS").
namespace capturemetadata {

plist::Dict gpsDictionary(const services::Location& location);
plist::Dict metadata(double time, const std::optional<services::Location>& taggingLocation);

}
