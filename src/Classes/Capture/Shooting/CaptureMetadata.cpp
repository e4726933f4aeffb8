/*
 * Builds each photo's dictionary: a time entry, plus a gps sub-dictionary only when a tagging
 * location is given.
 */
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"

#include <cmath>

#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace capturemetadata {

plist::Dict gpsDictionary(const services::Location& location)
{
    // Built once and shared across calls; UTC and a fixed POSIX locale keep the stamps independent
    // of the device's time zone and language.
    static const DateFormatter timeFormatter("HH:mm:ss.SS", "UTC", "en_US_POSIX");
    static const DateFormatter dateFormatter("yyyy:MM:dd", "UTC", "en_US_POSIX");
    const double latitude = location.coordinate.latitude;
    const double longitude = location.coordinate.longitude;
    // Magnitudes are stored unsigned and the sign moves to the reference, zero counting as N, E
    // and 0. Example: latitude −33.9 stores 33.9 with S, and altitude −5 stores 5 with reference
    // 1.
    return plist::Dict{
        {ImageProperty::GPSLatitude, plist::Value(std::fabs(latitude))},
        {ImageProperty::GPSLatitudeRef, plist::Value(latitude >= 0 ? "N" : "S")},
        {ImageProperty::GPSLongitude, plist::Value(std::fabs(longitude))},
        {ImageProperty::GPSLongitudeRef, plist::Value(longitude >= 0 ? "E" : "W")},
        {ImageProperty::GPSAltitude, plist::Value(std::fabs(location.altitude))},
        {ImageProperty::GPSAltitudeRef, plist::Value(int64_t(location.altitude < 0 ? 1 : 0))},
        {ImageProperty::GPSVersion, plist::Value("2.2.0.0")},
        {ImageProperty::GPSTimeStamp, plist::Value(timeFormatter.stringFromDate(location.timestamp))},
        {ImageProperty::GPSDateStamp, plist::Value(dateFormatter.stringFromDate(location.timestamp))},
    };
}

plist::Dict metadata(double time, const std::optional<services::Location>& taggingLocation)
{
    plist::Dict dict{{"time", plist::Value(time)}};
    if (taggingLocation)
        dict["gps"] = plist::Value(gpsDictionary(*taggingLocation));
    return dict;
}

}
