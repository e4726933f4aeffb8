#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <vector>

namespace av {

// The presentation times of every shown frame of a video track, in order. Intra-only formats (Motion-JPEG) are
// read from the file's index; others by reading the track's packets without decoding them.
Result<std::vector<MediaTime>> readFrameTimes(const std::filesystem::path& path, int streamIndex);

}
