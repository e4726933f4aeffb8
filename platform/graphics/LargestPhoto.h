#pragma once
#include <cstdint>

// The largest photo file the phone's cameras write, or wrote in earlier versions of this application. The largest
// sensor format is 8064 x 6048 (48 MP) and its largest encoding a ProRAW DNG as those versions stored it,
// uncompressed in three 16-bit samples a pixel (a RAW photo is now the mosaic, one sample a pixel, a third of that),
// an 8-bit RGB preview at most 1024 on its long side, and the file's directories (a few kilobytes; a megabyte is
// left for them). A JPEG or HEIC of the same picture is a fraction of that, and so is a live photo's movie of a few
// seconds. A picture file larger than this is none a camera wrote, and is not read.
inline constexpr uint64_t largestPhotoBytes =
    uint64_t(8064) * 6048 * 3 * 2 + uint64_t(1024) * 768 * 3 + (uint64_t(1) << 20);
