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
// The new metadata is kept in the meta box's own data (idat), which is rebuilt from the bytes its items still
// use, so rewriting again does not pile up old blocks; metadata the file first carried in its media data stays
// there unreferenced (one orphan at most).
//
// Any structure the editor does not fully understand is refused with the reason, never guessed at.
namespace heif {

Result<plist::Data> editMetadataBoxes(std::span<const uint8_t> data, ImageOrientation orientation,
                                      const MetadataBlocks& metadata);

}
