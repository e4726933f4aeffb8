#pragma once
#include <optional>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "platform/graphics/ImageFormat.h"

// Small files of each kind the photo library takes.
namespace photosamples {

// A 32 x 24 picture; with a date, its EXIF DateTimeOriginal ("yyyy:MM:dd HH:mm:ss", local time); with
// `southWestBelowSea`, a GPS fix at 33.9 S, 70.6 W, 5 m below sea level.
plist::Data picture(ImageFormat format, const std::optional<std::string>& exifDate = {},
                    bool southWestBelowSea = false);
inline plist::Data jpeg(const std::optional<std::string>& exifDate = {})
{
    return picture(ImageFormat::Jpeg, exifDate);
}

// A TIFF whose first directory has the DNG version tag (or not), in either byte order.
plist::Data dng(bool bigEndian = false, bool withDngVersion = true);

// The first box of a QuickTime ("qt  ") or MPEG-4 ("isom") movie; the library looks no further.
plist::Data movie(const char brand[5] = "qt  ");

}
