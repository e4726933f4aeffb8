#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetChangeRequest.h"

namespace photos {

// A request turned into what the library writes: checked, with every resource's bytes in hand.
struct PreparedAsset {
    struct File {
        ResourceType type = ResourceType::Photo;
        std::string extension;
        plist::Data bytes;
    };

    std::string localIdentifier;
    MediaType mediaType = MediaType::Image;
    double creationDate = 0;
    std::optional<Location> location;
    std::vector<File> files;
    std::string source = {};
};

// When and where a photo says it was taken: its EXIF date (local time) and GPS position, each when it has one.
struct PhotoTaken {
    std::optional<double> creationDate;
    std::optional<Location> location;
};
PhotoTaken photoTakenOf(std::span<const uint8_t> photo);

// Reads the files, encodes the image, checks the shape (one photo with at most one paired video, or one
// video) and each resource's format, and takes the date and place from the request, else from the photo's
// EXIF, else `now` and none. A WriteInvalidData error says what was wrong.
Result<PreparedAsset> prepareAsset(const AssetChangeRequest& request, double now);

}
