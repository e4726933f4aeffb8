#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/photos/Asset.h"

// The library's index: an XML property list in its folder, {"version": 1, "assets": [record, ...]}, one record
// per asset: "localIdentifier", "mediaType" ("image" or "video"), "creationDate" (seconds since 1970, a real
// number, since XML dates keep whole seconds only), "location" ("latitude",
// "longitude", "altitude") when known, and "resources" ([{"type": "photo" | "video" | "pairedVideo",
// "file": "IMG_0001.JPG"}]).
namespace photos::libraryindex {

inline constexpr char kFileName[] = ".library.plist";
// A record takes some hundred bytes: an index of a few hundred thousand photos stays below this. A larger file is
// no index this library wrote, and is taken as a damaged one without being read.
inline constexpr uint64_t kLargestFileBytes = uint64_t(64) << 20;

struct Contents {
    plist::Array records;    // as stored, records this version cannot read included
    std::string damage;      // why the file could not be read as an index; empty when it could (or is absent)
    plist::Array readable;   // when damaged: the records still whole in it (a cut index keeps those before the cut)
};

// An absent index is an empty one; a file that cannot be read at all is an error.
Result<Contents> read(const std::filesystem::path& folder);
// Replaces the index atomically.
Result<void> write(const std::filesystem::path& folder, const plist::Array& records);

// A new asset's identifier, in the platform's form: "<UUID>/L0/001".
std::string newLocalIdentifier();

plist::Value recordOf(const Asset& asset);
// The asset a record describes, its files in `folder`; nullopt, logged, for a record that is not one (its
// file names must be plain names, so that no record reaches outside the folder).
std::optional<Asset> assetOf(const plist::Value& record, const std::filesystem::path& folder);

}
