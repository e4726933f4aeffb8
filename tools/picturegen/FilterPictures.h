#pragma once
#include "tools/picturegen/Pictures.h"

// The pictures the GPU kernels and the preset filters load, drawn by code from fixed seeds so that every build
// makes the same bytes: the 512 x 512 colour lookups (an identity and the named looks: 8 x 8 tiles of 64 x 64,
// blue choosing the tile, red and green the place in it), the overlay series under FilterImages/ (mostly
// transparent scratches, dust and tape; opaque tiles and board), the thumbnail fallback photo "dm.jpg" and the
// picker's remove icon. A name ending in ".jpg" is written as JPEG, any other as PNG.
const std::vector<Picture>& filterPictures();
