/*
 * Translates between an FFmpeg metadata dictionary and metadata items. read puts a key into
 * QuickTime metadata when it contains a dot and into QuickTime user data otherwise, skips the
 * container's header fields, and attaches the common key from commonKeys. write goes the other
 * way. common keeps one item per common key.
 */
#include "platform/av/media/asset/MovieMetadata.h"

#include <algorithm>
#include <array>
#include <string_view>

extern "C" {
#include <libavutil/dict.h>
}

namespace av::movieMetadata {

namespace {

// Container header fields that read leaves out.
constexpr std::array<std::string_view, 5> headerFields = {"major_brand", "minor_version", "compatible_brands",
                                                          "encoder", "creation_time"};

// FFmpeg's names for the QuickTime user-data atoms it knows and the platform's QuickTime metadata keys.
struct CommonKey {
    std::string_view key;
    std::string_view commonKey;
};
// Plain user-data names and their reverse-DNS forms map to the same common key, so one movie can
// yield two items for title.
constexpr std::array<CommonKey, 21> commonKeys = {{
    {"title", "title"},
    {"artist", "artist"},
    {"author", "author"},
    {"album", "albumName"},
    {"description", "description"},
    {"copyright", "copyrights"},
    {"date", "creationDate"},
    {"location", "location"},
    {"make", "make"},
    {"model", "model"},
    {"software", "software"},
    {"com.apple.quicktime.title", "title"},
    {"com.apple.quicktime.artist", "artist"},
    {"com.apple.quicktime.author", "author"},
    {"com.apple.quicktime.description", "description"},
    {"com.apple.quicktime.copyright", "copyrights"},
    {"com.apple.quicktime.creationdate", "creationDate"},
    {"com.apple.quicktime.location.ISO6709", "location"},
    {"com.apple.quicktime.make", "make"},
    {"com.apple.quicktime.model", "model"},
    {"com.apple.quicktime.software", "software"},
}};

// Linear search; an empty string means the key has no common key.
std::string commonKeyFor(std::string_view key)
{
    for (const auto& entry : commonKeys) {
        if (entry.key == key)
            return std::string(entry.commonKey);
    }
    return {};
}

// Any dot counts: "com.apple.quicktime.make" is reverse-DNS, "title" is not.
bool isReverseDns(std::string_view key) { return key.find('.') != std::string_view::npos; }

}

std::vector<MetadataItem> read(const AVDictionary* dictionary)
{
    std::vector<MetadataItem> items;
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this walks the whole
    // dictionary in its own order.
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        std::string_view key = entry->key;
        if (std::find(headerFields.begin(), headerFields.end(), key) != headerFields.end())
            continue;
        items.push_back({isReverseDns(key) ? metadata::keySpaceQuickTimeMetadata : metadata::keySpaceQuickTimeUserData,
                         std::string(key), entry->value, commonKeyFor(key)});
    }
    return items;
}

bool write(const std::vector<MetadataItem>& items, AVDictionary** dictionary)
{
    bool needsMetadataBox = false;
    for (const auto& item : items) {
        if (item.key.empty())
            continue;
        // Flag 0 replaces an existing value, so of two items with the same key the later one wins.
        av_dict_set(dictionary, item.key.c_str(), item.value.c_str(), 0);
        // Example: "title" in the user-data key space leaves the flag false.
        // "com.apple.quicktime.make" in the metadata key space sets it, and so does a user-data
        // key like "xyz" that has no common key.
        if (item.keySpace != metadata::keySpaceQuickTimeUserData || commonKeyFor(item.key).empty())
            needsMetadataBox = true;
    }
    return needsMetadataBox;
}

std::vector<MetadataItem> common(const std::vector<MetadataItem>& items)
{
    std::vector<MetadataItem> result;
    for (const auto& item : items) {
        if (item.commonKey.empty())
            continue;
        // If "title" and "com.apple.quicktime.title" both appear, only the one listed first is
        // kept.
        bool seen = std::any_of(result.begin(), result.end(),
                                [&](const MetadataItem& kept) { return kept.commonKey == item.commonKey; });
        if (!seen)
            result.push_back({metadata::keySpaceCommon, item.key, item.value, item.commonKey});
    }
    return result;
}

}
