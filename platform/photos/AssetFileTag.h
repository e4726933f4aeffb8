#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Result.h"
#include "platform/photos/Asset.h"

// The record of an asset kept with each of its files in the library's folder, as an extended attribute of the file
// (the index's record in its binary form): what the library wrote is known from the file itself, not from its name.
// An index or additions lost or damaged is made again with each asset's own identifier and source, so that a photo
// the application handed over stays the one it was; and a change cut short removes only the files it wrote. A file
// put into the folder by hand, or copied without its attributes, carries none and is a person's own. The attribute
// goes with the file wherever it is renamed, and a file system that keeps no such attributes leaves the library as
// it was before them.
namespace photos::assetfiletag {

inline constexpr char kAttributeName[] = "user.photolibrary.asset";
// A record of a few files and a source takes some hundred bytes; one larger than this is not kept with the files.
inline constexpr size_t kLargestTagBytes = 4000;

// What each file of `asset` is written with; none when its record is too large to be kept so.
std::optional<files::FileAttribute> attributeOf(const Asset& asset);

// Which of `asset`'s files the file `name` is: the one of that name, else (renamed since) the one of its kind, the
// asset's movie for a file named as a movie is and its picture for any other; none when the asset has no file of its
// kind.
std::optional<size_t> resourceOfFile(const Asset& asset, const std::string& name);

// The asset the file `name` of `folder` was written for, as its attribute tells it (read never through a link), under
// whatever name it was given in the folder since; its files named as they were then.
std::optional<Asset> assetOfFile(const std::filesystem::path& folder, const std::string& name);
// The same from the attribute's bytes, the asset's files in `folder`.
std::optional<Asset> assetOfTag(std::span<const uint8_t> tag, const std::filesystem::path& folder);

// Gives the file `file` the record of `asset` in place of the one it carries: never through a link, and never to a
// file with a second name, which would give it elsewhere too (EMLINK).
Result<void> tagFile(const std::filesystem::path& file, const Asset& asset);

}
