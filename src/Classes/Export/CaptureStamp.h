#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

#include <optional>

// The capture date stamped on shared and exported photos, and on the review's saves.
namespace capturestamp {

// The photo's capture time in seconds since 1970: its record's ("m.dt", "time"), else, for a record a disk fault
// emptied or that lost its time, the date its own file carries (EXIF's original date, in the device's time zone), as
// the save's metadata keeps it then. None when neither has one.
std::optional<double> captureDate(const PhotoItem& photo);
// The same of a photo already read: its record and its data's image properties (copyImageProperties).
std::optional<double> captureDate(const plist::Dict& record, const plist::Dict& imageProperties);
// The picture redrawn with the photo's date stamped on it, letting the caller's picture go while drawing. A photo
// without a date is left as it is rather than stamped with a moment it was not taken at.
Image stamped(Image picture, const PhotoItem& photo);

}
