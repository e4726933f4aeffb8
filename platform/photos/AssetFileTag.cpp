#include "platform/photos/AssetFileTag.h"

#include <algorithm>
#include <sys/xattr.h>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/photos/LibraryIndex.h"

namespace photos::assetfiletag {

std::optional<files::FileAttribute> attributeOf(const Asset& asset)
{
    auto bytes = plist::serialize(libraryindex::recordOf(asset), plist::Format::Binary);
    if (!bytes || bytes->size() > kLargestTagBytes)
        return std::nullopt;
    return files::FileAttribute{kAttributeName, std::move(*bytes)};
}

std::optional<Asset> assetOfFile(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<uint8_t> tag(kLargestTagBytes);
    const ssize_t size = ::lgetxattr((folder / name).c_str(), kAttributeName, tag.data(), tag.size());
    if (size <= 0)
        return std::nullopt;   // none, none kept by the file system, or larger than any written here
    tag.resize(size_t(size));
    return assetOfTag(tag, folder, name);
}

std::optional<Asset> assetOfTag(std::span<const uint8_t> tag, const std::filesystem::path& folder,
                                const std::string& name)
{
    if (tag.size() > kLargestTagBytes)
        return std::nullopt;
    auto record = plist::parse(tag);
    if (!record)
        return std::nullopt;
    std::optional<Asset> asset = libraryindex::assetOf(*record, folder);
    if (!asset || std::none_of(asset->resources.begin(), asset->resources.end(), [&](const AssetResource& resource) {
            return resource.originalFilename == name;
        }))
        return std::nullopt;
    return asset;
}

}
