#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/photos/Asset.h"

namespace photos {

// What a resource's bytes hold, and the extension its file is given.
struct ResourceFormat {
    MediaType mediaType = MediaType::Image;
    std::string extension;   // "JPG", "HEIC", "PNG", "DNG", "TIF", "MOV", "MP4"
};

// Pictures by their header (which must read), RAW as a TIFF whose first directory has a DNG version, movies
// as QuickTime or MPEG-4 files by their first box; nullopt for anything else.
std::optional<ResourceFormat> resourceFormatOfData(std::span<const uint8_t> data);

// The file open as `fd` is a RAW DNG, told as above from its header and first directory alone (a 48 MP RAW photo's
// 100 MB are not read); false for anything else, or a file that cannot be read that far.
bool isDngFile(int fd);

}
