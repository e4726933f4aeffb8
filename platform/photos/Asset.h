#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/ResourceType.h"

namespace photos {

enum class MediaType { Image = 1, Video = 2 };

// Where an asset was taken: degrees north and east (negative south and west), metres above sea level.
struct Location {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
    bool operator==(const Location&) const = default;
};

// One file of an asset in the library's folder.
struct AssetResource {
    ResourceType type = ResourceType::Photo;
    std::string originalFilename;    // its name in the folder, "IMG_0001.JPG"
    std::filesystem::path fileURL;   // its full path
};

// A photo or movie in the library, as its index records it.
struct Asset {
    std::string localIdentifier;
    MediaType mediaType = MediaType::Image;
    double creationDate = 0;   // seconds since 1970
    std::optional<Location> location;
    std::vector<AssetResource> resources;
    // What the application that made the asset says it made it from, in its own words; empty when it said nothing.
    // The library keeps it with the asset, so that the application can tell which of its own things an asset is.
    std::string source = {};
};

}
