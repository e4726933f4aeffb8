#pragma once
#include <filesystem>

class PhotoItem;

// A stored photo is a RAW one by what its file is: "p.im" a DNG. Its second name "raw.dng" is only a name, which a
// process killed at the wrong moment may have left out and the next start gives back; whether it is there tells
// nothing.
namespace rawphoto {

// The photo file at `photoFile` (never through a link, never waiting on a pipe) is a DNG, read from its header and
// first directory alone.
bool isRawFile(const std::filesystem::path& photoFile);

bool isRaw(const PhotoItem& photo);

}
