#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>

namespace av {

// The most bytes a live photo's movie can take: every frame as raw 8-bit 4:2:0 pictures of the largest movie (no
// H.264 picture takes more: a block the encoder cannot compress is kept as its raw samples), and a megabyte for its
// sound and boxes.
uint64_t largestLivePhotoMovieBytes();

// Whether the file is a movie the live-photo writer (LivePhotoMovieWriter.h) could have made, told without reading
// it whole: a regular file of at most largestLivePhotoMovieBytes() whose header the QuickTime demuxer reads, with one
// H.264 video track of 8-bit 4:2:0 pictures no larger and no longer than a live photo's movie, at most one AAC
// sound track and no other track, every sample inside the file and little else beside them, and a first picture
// that decodes at the track's size. Anything else is refused, the error naming the file and what is wrong with it.
Result<void> checkLivePhotoMovie(const std::filesystem::path& path);

}
