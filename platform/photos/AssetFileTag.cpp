/*
 * Stores an asset's index record, serialized as a binary property list, in an extended attribute
 * of its files and reads it back, refusing anything over kLargestTagBytes either way. tagFile
 * opens without following links and tags only a regular file with a single name. assetOfFile reads
 * the attribute of a link itself, never its target. resourceOfFile matches a file to a resource by
 * exact name, else by kind.
 */
#include "platform/photos/AssetFileTag.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/PropertyList.h"
#include "platform/photos/LibraryIndex.h"

namespace photos::assetfiletag {

std::optional<files::FileAttribute> attributeOf(const Asset& asset)
{
    auto bytes = plist::serialize(libraryindex::recordOf(asset), plist::Format::Binary);
    // A failed serialization and an oversized record both give nullopt, so callers cannot tell
    // them apart.
    if (!bytes || bytes->size() > kLargestTagBytes)
        return std::nullopt;
    return files::FileAttribute{kAttributeName, std::move(*bytes)};
}

std::optional<size_t> resourceOfFile(const Asset& asset, const std::string& name)
{
    for (size_t i = 0; i < asset.resources.size(); ++i)
        if (asset.resources[i].originalFilename == name)
            return i;
    // By kind: with resources Photo then PairedVideo, a name isMovieFileName accepts gives 1 and
    // any other name gives 0.
    const bool movie = libraryindex::isMovieFileName(name);
    for (size_t i = 0; i < asset.resources.size(); ++i)
        if ((asset.resources[i].type != ResourceType::Photo) == movie)
            return i;
    return std::nullopt;
}

std::optional<Asset> assetOfFile(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<uint8_t> tag(kLargestTagBytes);
    // A buffer of exactly kLargestTagBytes makes a larger value fail the call rather than arrive
    // cut short.
    const ssize_t size = ::lgetxattr((folder / name).c_str(), kAttributeName, tag.data(), tag.size());
    if (size <= 0)
        return std::nullopt;   // none, none kept by the file system, or larger than any written here
    tag.resize(size_t(size));
    return assetOfTag(tag, folder);
}

std::optional<Asset> assetOfTag(std::span<const uint8_t> tag, const std::filesystem::path& folder)
{
    if (tag.size() > kLargestTagBytes)
        return std::nullopt;
    auto record = plist::parse(tag);
    if (!record)
        return std::nullopt;
    return libraryindex::assetOf(*record, folder);
}

Result<void> tagFile(const std::filesystem::path& file, const Asset& asset)
{
    const std::optional<files::FileAttribute> attribute = attributeOf(asset);
    if (!attribute)
        return makeError("the record of the asset of " + file.string() + " is too large to be kept with it", E2BIG);
    Result<files::FileDescriptor> opened = beneath::open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!opened)
        return opened.error();
    // Checked on the open descriptor, so the file tested is the file tagged.
    struct stat status {};
    if (::fstat(opened->get(), &status) != 0 || !S_ISREG(status.st_mode))
        return makeError(file.string() + " is not a regular file", files::kNotARegularFile);
    if (status.st_nlink != 1)
        return makeError(file.string() + " has a second name (a hard link)", EMLINK);
    if (::fsetxattr(opened->get(), attribute->name.c_str(), attribute->value.data(), attribute->value.size(), 0) != 0) {
        // Saved at once, because building the message could change errno.
        const int code = errno;
        return makeError("cannot keep the record of its asset with " + file.string() + ": " + std::strerror(code),
                         code);
    }
    return {};
}

}
