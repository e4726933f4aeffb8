#pragma once
#include <cstdint>
#include <span>

#include "platform/foundation/Result.h"

// What decoding a HEIC file's primary picture builds, worked out from its boxes before anything is decoded.
// The size libheif reports for a picture is its declared 'ispe' property, but a grid is decoded at the size its
// own description states and each coded picture at the size its HEVC parameter sets state, and a file of a few
// hundred bytes can make either far larger than what it declares.
namespace heif {

// Refuses a file whose primary picture, or any picture decoded to build it (a grid's tiles), is larger than
// the decode limit (DecodeLimits.h), whose pictures together are more than twice that, whose grid or overlay
// declares another size than it decodes to, or any of whose pictures is derived from pictures more than three
// levels deep, or which is made of an item of a kind that is no picture. A file whose boxes cannot be read this
// far is refused too: its decoded size would be unknown.
Result<void> checkDecodedSize(std::span<const uint8_t> file);

}
