#pragma once
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <filesystem>

namespace av {

// Shortens, in place, the presentation of every track of a finished QuickTime / MPEG-4 file to `duration`: the
// edit lists, the track headers and the movie header. Samples stored past it stay in the file, where later
// frames can still refer to them, but are no longer shown. FFmpeg's muxer ends an edit list at the last sample
// it was given, so a stream copy that needs such samples is cut to its time range this way. The file is the one
// open for reading and writing as `descriptor`; `path` names it in messages.
Result<void> limitPresentationDuration(int descriptor, const std::filesystem::path& path, const MediaTime& duration);

}
