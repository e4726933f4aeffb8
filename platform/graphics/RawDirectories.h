#pragma once
#include <cstdint>

#include "platform/foundation/Result.h"
#include "platform/graphics/TiffLayout.h"

// What a DNG's directories must say before LibRaw (0.20) develops its samples, told from the directories alone.
namespace rawdirectories {

// Whether LibRaw reads the directories alike at every open: it crashes on some, and of others it takes the colours of
// the mosaic (or the colour matrix) from memory it never set, so that the same file develops into one picture at one
// open and into another, or none, at the next. An error says which directory and what in it.
Result<void> checkLibRawReadsThemAlike(const tifflayout::ReadBytes& read, uint64_t fileBytes);

// Whether every directory of raw samples (a mosaic, or linear samples) gives their depth and lies within the file as
// the check of a photo handed on as its bytes reads it, so that development takes what that check takes: LibRaw takes
// 12 bits for a depth not given, and reads a mosaic on from its first strip whatever the others say.
Result<void> checkRawSamplesLaidOut(const tifflayout::ReadBytes& read, uint64_t fileBytes);

}
