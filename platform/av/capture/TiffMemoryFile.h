#pragma once
#include <tiffio.h>

#include "platform/foundation/PlistValue.h"

namespace av::dng {

// A TIFF file held in memory, opened through libtiff's client callbacks.
struct TiffMemoryFile {
    plist::Data bytes;
    toff_t position = 0;
};

// libtiff's handle on `file` ("r" or "w"); null when libtiff refuses it. The file must outlive the handle.
TIFF* openTiff(TiffMemoryFile& file, const char* mode);

}
