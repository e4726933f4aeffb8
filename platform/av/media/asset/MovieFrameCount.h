#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>

namespace av {

// The frames stored in a movie's first video track, counted without decoding them. A file cut short (a writer
// that never finished) counts the frames up to where it ends; a file with no video track is an error.
Result<int64_t> countVideoFrames(const std::filesystem::path& path);

}
