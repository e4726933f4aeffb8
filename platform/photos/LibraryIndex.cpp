#include "platform/photos/LibraryIndex.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UUID.h"

namespace photos::libraryindex {

namespace {

constexpr int kVersion = 1;

struct TypeName {
    ResourceType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {ResourceType::Photo, "photo"},
    {ResourceType::Video, "video"},
    {ResourceType::PairedVideo, "pairedVideo"},
};

const char* nameOf(ResourceType type)
{
    for (const auto& entry : kTypeNames)
        if (entry.type == type)
            return entry.name;
    return "photo";
}

std::optional<ResourceType> typeNamed(const std::string& name)
{
    for (const auto& entry : kTypeNames)
        if (name == entry.name)
            return entry.type;
    return std::nullopt;
}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

std::optional<Location> locationOf(const plist::Value& value)
{
    if (!value["latitude"].isNumber() || !value["longitude"].isNumber())
        return std::nullopt;
    Location location{value["latitude"].numberOr(0), value["longitude"].numberOr(0), std::nullopt};
    if (value["altitude"].isNumber())
        location.altitude = value["altitude"].numberOr(0);
    return location;
}

// Each record is a dictionary right inside the index's own, so every one whose end survived is read on its own
// out of an index cut short or damaged elsewhere.
plist::Array readableRecords(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr std::string_view open = "<dict>", close = "</dict>";
    plist::Array records;
    int depth = 0;
    size_t recordStart = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (text.substr(at, open.size()) == open) {
            if (++depth == 2)
                recordStart = at;
        } else if (text.substr(at, close.size()) == close) {
            if (depth == 2) {
                auto record = plist::parse(bytes.subspan(recordStart, at + close.size() - recordStart));
                if (record && record->dictPtr())
                    records.push_back(std::move(*record));
            }
            depth = std::max(depth - 1, 0);
        }
    }
    return records;
}

}

Result<Contents> read(const std::filesystem::path& folder)
{
    std::filesystem::path file = folder / kFileName;
    auto bytes = files::readFile(file, kLargestFileBytes);
    if (!bytes) {
        if (bytes.error().code == ENOENT)
            return Contents{};
        // None this library wrote (too large, or a pipe or the like in its place): damaged, and not worth
        // reading for records.
        if (bytes.error().code == EFBIG || bytes.error().code == files::kNotARegularFile)
            return Contents{{}, bytes.error().message, {}};
        return bytes.error();
    }
    auto value = plist::parse(*bytes);
    if (!value)
        return Contents{{}, value.error().message, readableRecords(*bytes)};
    const plist::Array* records = (*value)["assets"].arrayPtr();
    if (!records)
        return Contents{{}, "it has no list of assets", readableRecords(*bytes)};
    return Contents{*records, {}, {}};
}

Result<void> write(const std::filesystem::path& folder, const plist::Array& records)
{
    plist::Dict index{{"version", kVersion}, {"assets", records}};
    return plist::writeFile(folder / kFileName, index, plist::Format::Xml);
}

std::string newLocalIdentifier() { return newUUIDString() + "/L0/001"; }

plist::Value recordOf(const Asset& asset)
{
    plist::Array resources;
    for (const auto& resource : asset.resources)
        resources.push_back(plist::Dict{{"type", nameOf(resource.type)}, {"file", resource.originalFilename}});
    plist::Dict record{
        {"localIdentifier", asset.localIdentifier},
        {"mediaType", asset.mediaType == MediaType::Video ? "video" : "image"},
        {"creationDate", asset.creationDate},
        {"resources", std::move(resources)},
    };
    if (asset.location) {
        plist::Dict location{{"latitude", asset.location->latitude}, {"longitude", asset.location->longitude}};
        if (asset.location->altitude)
            location["altitude"] = *asset.location->altitude;
        record["location"] = std::move(location);
    }
    return record;
}

std::optional<Asset> assetOf(const plist::Value& record, const std::filesystem::path& folder)
{
    auto skip = [&](const char* why) -> std::optional<Asset> {
        zlog::warning("photo library index ", (folder / kFileName).string(), ": a record is skipped: ", why);
        return std::nullopt;
    };
    Asset asset;
    asset.localIdentifier = record["localIdentifier"].stringOr("");
    if (asset.localIdentifier.empty())
        return skip("it has no identifier");
    std::string mediaType = record["mediaType"].stringOr("");
    if (mediaType != "image" && mediaType != "video")
        return skip("its media type is unknown");
    asset.mediaType = mediaType == "video" ? MediaType::Video : MediaType::Image;
    if (!record["creationDate"].isReal() && !record["creationDate"].isInteger())
        return skip("it has no creation date");
    asset.creationDate = record["creationDate"].numberOr(0);
    if (!record["location"].isNull()) {
        asset.location = locationOf(record["location"]);
        if (!asset.location)
            return skip("its location is not a latitude and longitude");
    }
    const plist::Array* resources = record["resources"].arrayPtr();
    if (!resources || resources->empty())
        return skip("it has no files");
    for (const auto& entry : *resources) {
        auto type = typeNamed(entry["type"].stringOr(""));
        std::string file = entry["file"].stringOr("");
        if (!type)
            return skip("a file is of an unknown type");
        if (!isPlainFileName(file))
            return skip("a file name is not a plain name in the library's folder");
        asset.resources.push_back({*type, file, folder / file});
    }
    return asset;
}

}
