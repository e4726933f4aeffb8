#pragma once
#include <cstdint>

#include "platform/foundation/PlistValue.h"

namespace av::dng {

// The EXIF directory of `exif`, an {Exif} dictionary of image properties as a processed photo carries it, as the
// bytes of a TIFF directory to be placed at `offset` (a word boundary) of a file in the given byte order: an entry
// for each key with an EXIF tag, in the tag's own type, its value as exiv2 codes it for the processed photo (so a
// fraction is the same fraction), then the values too long for their entries. A key without a tag, or whose value
// does not fit it, is left out.
plist::Data exifDirectory(const plist::Dict& exif, uint32_t offset, bool bigEndian);
}
