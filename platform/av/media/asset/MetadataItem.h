#pragma once
#include <string>

namespace av {

// Key spaces and formats of movie metadata, by the platform's identifiers.
namespace metadata {
inline constexpr const char* keySpaceCommon = "comn";
inline constexpr const char* keySpaceQuickTimeUserData = "udta";
inline constexpr const char* keySpaceQuickTimeMetadata = "mdta";
inline constexpr const char* formatQuickTimeUserData = "com.apple.quicktime.udta";
inline constexpr const char* formatQuickTimeMetadata = "com.apple.quicktime.mdta";
}

// One piece of movie metadata: a key in a key space with a text value. Common items also name their common key
// ("title", "creationDate", "location", ...).
struct MetadataItem {
    std::string keySpace;
    std::string key;
    std::string value;
    std::string commonKey;

    bool operator==(const MetadataItem&) const = default;
};

}
