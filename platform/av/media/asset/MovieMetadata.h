#pragma once
#include "platform/av/media/asset/MetadataItem.h"

#include <vector>

struct AVDictionary;

// Movie-level metadata between FFmpeg's dictionaries and metadata items. Keys in reverse-DNS form
// ("com.apple.quicktime.location.ISO6709") are QuickTime metadata, the others QuickTime user data; the container's
// own header fields (brands, muxer name, creation time) are not metadata items.
namespace av::movieMetadata {

std::vector<MetadataItem> read(const AVDictionary* dictionary);
// Adds the items to `dictionary`; returns true when a key needs the QuickTime metadata box to be kept.
bool write(const std::vector<MetadataItem>& items, AVDictionary** dictionary);
// The items with a common key, first one per key, in the common key space.
std::vector<MetadataItem> common(const std::vector<MetadataItem>& items);

}
