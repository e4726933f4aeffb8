#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosError.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

namespace photolibraryrecord {

namespace {

// The entries as stored; empty when there are none or they cannot be read (logged). A link in the record's place is
// none of the photo's, and is not followed.
plist::Dict readEntries(const std::filesystem::path& file)
{
    Result<plist::Value> value = plist::readFileWithoutFollowing(file, plist::kRecordFileBytes);
    if (!value) {
        if (value.error().code != ENOENT)
            zlog::warning("the record of a photo's saves cannot be read; the photo counts as not saved: ",
                          value.error().message);
        return {};
    }
    if (!value->isDict()) {
        zlog::warning("the record of a photo's saves is not a dictionary; the photo counts as not saved: ",
                      file.string());
        return {};
    }
    return *value->dictPtr();
}

constexpr const char* kAssetKey = "asset";

// An entry of the record: the asset it names, and whether an earlier version wrote it (the identifier alone).
struct Entry {
    std::string asset;
    bool earlierForm = false;
};

std::optional<Entry> entryOf(const std::filesystem::path& file, const std::string& variant)
{
    const plist::Dict entries = readEntries(file);
    const auto entry = entries.find(variant);
    if (entry == entries.end())
        return std::nullopt;
    if (entry->second.isString())
        return Entry{entry->second.stringOr(""), true};
    if (const plist::Value& asset = entry->second[kAssetKey]; asset.isString())
        return Entry{asset.stringOr(""), false};
    return std::nullopt;
}

std::optional<Entry> entryOf(const PhotoItem& photo, const std::string& variant)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return std::nullopt;
    return entryOf(file, variant);
}

// The library holds what `entry` records: an asset made from `source`, or, for an entry an earlier version wrote,
// the asset it names when that carries no source.
bool heldIn(const std::optional<Entry>& entry, const std::string& source, const std::vector<photos::Asset>& held)
{
    if (!entry)
        return false;
    return std::any_of(held.begin(), held.end(), [&](const photos::Asset& asset) {
        return asset.source == source
            || (entry->earlierForm && asset.source.empty() && asset.localIdentifier == entry->asset);
    });
}

// The change that hands the library an asset made from `source`, `record` writing its record first.
void handToLibraryRecorded(std::function<Result<void>(const std::string& asset)> record, std::string source,
                           std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                           std::function<void(Result<void>)> done)
{
    auto unrecorded = std::make_shared<std::optional<Error>>();
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [record = std::move(record), source = std::move(source), addResources = std::move(addResources), unrecorded] {
            auto request = photos::AssetCreationRequest::creationRequestForAsset();
            const std::string asset = request->placeholderForCreatedAsset().localIdentifier;
            request->setSource(source);
            if (Result<void> recorded = record(asset); !recorded) {
                // Left without resources the request fails the change.
                *unrecorded = recorded.error();
                return;
            }
            addResources(*request, asset);
        },
        [unrecorded, done = std::move(done)](Result<void> saved) {
            if (const std::optional<Error>& failure = *unrecorded)
                saved =
                    photos::photosError(files::isOutOfSpace(*failure) ? photos::WriteDiskSpace : photos::WriteFailed,
                                        "the record of the save cannot be written: " + failure->message);
            done(std::move(saved));
        });
}

}

std::string stamped(const std::string& variant) { return variant + " stamped"; }

bool savedAsCaptured(const PhotoItem& photo)
{
    std::error_code error;
    return std::filesystem::exists(photo.rawPhotoPath(), error) || std::filesystem::exists(photo.livePhotoPath(), error)
        || std::filesystem::exists(photo.portraitPhotoPath(), error);
}

Result<void> handed(const PhotoItem& photo, const std::string& variant, const std::string& localIdentifier)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return makeError("the photo is in no group of the store");
    return handed(file, variant, localIdentifier);
}

Result<void> handed(const std::filesystem::path& record, const std::string& variant, const std::string& localIdentifier)
{
    plist::Dict entries = readEntries(record);
    entries[variant] = plist::Dict{{kAssetKey, localIdentifier}};
    return plist::writeFile(record, std::move(entries), plist::Format::Xml);
}

void handToLibrary(std::shared_ptr<const PhotoItem> photo, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done)
{
    std::string source = sourceOf(*photo, variant);
    handToLibraryRecorded([photo = std::move(photo), variant = std::move(variant)](
                              const std::string& asset) { return handed(*photo, variant, asset); },
                          std::move(source), std::move(addResources), std::move(done));
}

void handToLibrary(std::filesystem::path record, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done)
{
    std::string source = sourceOf(record, variant);
    handToLibraryRecorded([record = std::move(record), variant = std::move(variant)](
                              const std::string& asset) { return handed(record, variant, asset); },
                          std::move(source), std::move(addResources), std::move(done));
}

std::optional<std::string> handedAs(const PhotoItem& photo, const std::string& variant)
{
    std::optional<Entry> entry = entryOf(photo, variant);
    if (!entry)
        return std::nullopt;
    return std::move(entry->asset);
}

std::optional<std::string> handedAs(const std::filesystem::path& record, const std::string& variant)
{
    std::optional<Entry> entry = entryOf(record, variant);
    if (!entry)
        return std::nullopt;
    return std::move(entry->asset);
}

std::string sourceOf(const PhotoItem& photo, const std::string& variant)
{
    // The photo's folder in the store names it while it is stored; its capture time tells it from a photo stored
    // in the same folder once this one is gone.
    const std::filesystem::path folder = photo.photoPathWithType(photofiles::kPhoto).parent_path();
    std::string source = "photo " + (folder.parent_path().filename() / folder.filename()).string();
    if (const std::optional<plist::Dict> metadata = photo.photoMetadata()) {
        if (const auto time = metadata->find(photofiles::kMetadataTimeKey);
            time != metadata->end() && time->second.isNumber()) {
            char taken[48];
            std::snprintf(taken, sizeof taken, " taken %.17g", time->second.numberOr(0));
            source += taken;
        }
    }
    return source + " as " + variant;
}

bool inLibrary(const PhotoItem& photo, const std::string& variant)
{
    const std::optional<Entry> entry = entryOf(photo, variant);
    if (!entry)
        return false;
    return heldIn(entry, sourceOf(photo, variant), photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets());
}

bool inLibrary(const PhotoItem& photo, const std::string& variant, const std::vector<photos::Asset>& held)
{
    return heldIn(entryOf(photo, variant), sourceOf(photo, variant), held);
}

std::string sourceOf(const std::filesystem::path& record, const std::string& variant)
{
    return "picture of " + record.filename().string() + " as " + variant;
}

bool inLibrary(const std::filesystem::path& record, const std::string& variant)
{
    const std::optional<Entry> entry = entryOf(record, variant);
    if (!entry)
        return false;
    return heldIn(entry, sourceOf(record, variant), photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets());
}

}
