#pragma once
#include <functional>
#include <optional>
#include <span>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

class PhotoItem;

// What the review screen hands the photo library for a plain stored photo (not a RAW one, with no live or portrait
// companion): the image, date-stamped when asked, and once filtered, encoded as a JPEG carrying the capture's
// metadata rewritten (dates, maker and model, the stored GPS fix, the orientation and size of the image saved).
namespace reviewsave {

// The parts read from the store before the image is filtered.
struct PlainPhoto {
    plist::Dict properties;   // of the captured data
    plist::Dict stored;       // "m.dt"
    Image image;              // decoded, date-stamped when asked
};

// An error when the photo's data is missing or damaged.
Result<PlainPhoto> readPlainPhoto(const PhotoItem& item, bool withDateStamp);

using MetadataWriter = std::function<Result<plist::Data>(std::span<const uint8_t> data, const plist::Dict& properties)>;

// The JPEG (quality 1.0) of `image` with the photo's rewritten metadata. When the metadata cannot be written the
// plain JPEG is answered, never empty data; an error only when the image cannot be encoded at all.
Result<plist::Data> jpegForSaving(const PlainPhoto& photo, const Image& image, const MetadataWriter& writer = {});

}
