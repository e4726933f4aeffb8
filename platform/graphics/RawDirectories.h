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

// Whether LibRaw 0.20 reads the mosaic's layout right: it reads uncompressed raw samples row after row from where the
// first tile lies, as if they were in strips, and it keeps a CFA pattern as columns of two, so that one repeating over
// more than 2 x 2 pixels takes other colours than the file's. Such files are refused by name.
Result<void> checkLibRawReadsThemRight(const tifflayout::ReadBytes& read, uint64_t fileBytes);

// The raw picture of a DNG as a development makes it, from its directories alone: the size of its raw samples' active
// area and the orientation the file gives. Its directory is the one of raw samples that is the file's main picture
// (NewSubfileType 0); the file is a DNG, its samples uncompressed (as the cameras here write them), its size within
// the bounds of a decoded picture and of what the file can hold (a byte a sample at the least), and no smaller than
// LibRaw develops (22 pixels a side).
struct RawPicture {
    int width = 0;
    int height = 0;
    int exifOrientation = 1;
    // A mosaic (a CFA's), which a development at half size halves; linear samples it leaves at their size.
    bool mosaic = true;
};
Result<RawPicture> rawPicture(const tifflayout::ReadBytes& read, uint64_t fileBytes);

}
