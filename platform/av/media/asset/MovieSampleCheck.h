#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>

namespace av {

// More frames than any movie the application makes (an hour at 240 a second is 864,000).
constexpr int64_t mostFramesInAMovie = 1'000'000;

// Looks at the sample tables a QuickTime / MPEG-4 file declares before FFmpeg's reader opens it: the reader takes
// an index entry for every sample a table or fragment declares, and a table's entries, into memory before it
// reads any of them, so a crafted kilobyte declaring millions of samples would keep it seconds and gigabytes. A
// table whose entries do not fit in its box, a track declaring more frames than any movie holds, or a file
// declaring more samples than it has bytes is refused, naming what it declares. The file is the one open as
// `descriptor`; `path` names it in messages.
Result<void> checkDeclaredSamples(int descriptor, const std::filesystem::path& path);

}
