#pragma once
#include <tiffio.h>

#include <span>

#include "platform/foundation/PlistValue.h"

namespace av::dng {

// A TIFF file held in memory, opened through libtiff's client callbacks: one being written grows in `bytes`, one
// being read is read where it lies (`readOnly`), never copied.
struct TiffMemoryFile {
    plist::Data bytes;
    std::span<const uint8_t> readOnly;
    toff_t position = 0;

    std::span<const uint8_t> contents() const { return readOnly.empty() ? std::span<const uint8_t>(bytes) : readOnly; }
};

// libtiff's handle on `file` ("r" or "w"); null when libtiff refuses it. The file must outlive the handle.
TIFF* openTiff(TiffMemoryFile& file, const char* mode);

// A TIFF file open for reading as `fd` (which stays the caller's): only what libtiff asks for is read from it.
struct TiffOpenFile {
    int fd = -1;
    toff_t position = 0;
};

// libtiff's handle for reading `file`; null when libtiff refuses it. The file must outlive the handle.
TIFF* openTiff(TiffOpenFile& file);
}
