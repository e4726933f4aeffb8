#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Result.h"

class PhotoItem;

// What the photo library was handed of a stored photo, kept in the photo's own folder, so that a save done again
// (in this process, or after a restart or a kill) saves only what the library lacks. The file is an XML property
// list {"<variant>": "<localIdentifier>"}: for each way the photo was saved (as captured, or through a filter, with
// or without the date stamp), the library asset it became. An entry is written, atomically, before the library
// writes the asset: a save that then fails or is cut short leaves an entry whose asset the library does not hold,
// which counts as not saved, as does an asset removed from the library since. The file goes with the photo's
// folder when the photo is removed. Any thread; one save of a photo at a time.
namespace reviewsavingrecord {

// Before the library writes it: this variant of the photo becomes the asset `localIdentifier`.
Result<void> handed(const PhotoItem& photo, const std::string& variant, const std::string& localIdentifier);

// The asset this variant of the photo was handed to the library as; none when the record has no such entry (a
// record that cannot be read is logged and counts as none).
std::optional<std::string> handedAs(const PhotoItem& photo, const std::string& variant);

}
