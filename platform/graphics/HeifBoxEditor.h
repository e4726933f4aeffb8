#pragma once
#include <cstdint>
#include <span>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageOrientation.h"

// Rewrites a HEIF file's box tree in place of coding its picture again: the primary picture's EXIF and XMP
// items are replaced by the given blocks (an empty block removes its item) and the orientation is turned on top
// of the one the file shows now, while every other item's bytes are copied unchanged.
//
// The new metadata items lie in a media data box appended to the file (construction method 0, as the common
// writers place them; readers such as exiftool take no metadata from the meta box's own data). Rewriting again
// replaces that box rather than adding another, so old blocks do not pile up; metadata the file first carried in
// its own media data stays there unreferenced (one orphan at most).
//
// Any structure the editor does not fully understand is refused with the reason, never guessed at.
namespace heif {

Result<plist::Data> editMetadataBoxes(std::span<const uint8_t> data, ImageOrientation orientation,
                                      const MetadataBlocks& metadata);

}
