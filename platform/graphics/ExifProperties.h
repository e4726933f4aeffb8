#pragma once
#include <exiv2/exiv2.hpp>

#include "platform/foundation/PlistValue.h"

// The platform's image-property dictionaries ({Exif}, {TIFF}, {GPS} and the top-level "Orientation") over
// exiv2's EXIF and XMP data.
namespace exifproperties {

// The dictionaries the data fills; keys of our XMP namespace come back in {Exif}.
plist::Dict read(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp);

// Writes the given dictionaries into the data. {Exif} and {TIFF} update it key by key (a null value removes
// the entry); {GPS} replaces all GPS data, since two fixes must not be mixed; the orientation is taken from
// the top level, else {TIFF}, else {Exif}. An {Exif} key that EXIF has no tag for is kept as text in our XMP
// namespace; other unknown keys and values of the wrong kind are logged and left out. Negative latitudes,
// longitudes and altitudes are written as their size with the south, west or below-sea-level reference.
void write(const plist::Dict& properties, Exiv2::ExifData& exif, Exiv2::XmpData& xmp);

// The orientation number the properties ask for (top level, else {TIFF}, else {Exif}), 0 when none.
int orientationIn(const plist::Dict& properties);

}
