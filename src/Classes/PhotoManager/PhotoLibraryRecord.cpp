#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"

#include <algorithm>
#include <cerrno>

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

// The entries as stored; empty when there are none or they cannot be read (logged).
plist::Dict readEntries(const std::filesystem::path& file)
{
    Result<plist::Value> value = plist::readFile(file, plist::kRecordFileBytes);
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
    entries[variant] = localIdentifier;
    return plist::writeFile(record, std::move(entries), plist::Format::Xml);
}

namespace {

// The change that hands the library an asset, `record` writing its record first.
void handToLibraryRecorded(std::function<Result<void>(const std::string& asset)> record,
                           std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                           std::function<void(Result<void>)> done)
{
    auto unrecorded = std::make_shared<std::optional<Error>>();
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [record = std::move(record), addResources = std::move(addResources), unrecorded] {
            auto request = photos::AssetCreationRequest::creationRequestForAsset();
            const std::string asset = request->placeholderForCreatedAsset().localIdentifier;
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

void handToLibrary(std::shared_ptr<const PhotoItem> photo, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done)
{
    handToLibraryRecorded([photo = std::move(photo), variant = std::move(variant)](
                              const std::string& asset) { return handed(*photo, variant, asset); },
                          std::move(addResources), std::move(done));
}

void handToLibrary(std::filesystem::path record, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done)
{
    handToLibraryRecorded([record = std::move(record), variant = std::move(variant)](
                              const std::string& asset) { return handed(record, variant, asset); },
                          std::move(addResources), std::move(done));
}

std::optional<std::string> handedAs(const PhotoItem& photo, const std::string& variant)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return std::nullopt;
    return handedAs(file, variant);
}

std::optional<std::string> handedAs(const std::filesystem::path& record, const std::string& variant)
{
    const plist::Dict entries = readEntries(record);
    const auto entry = entries.find(variant);
    if (entry == entries.end() || !entry->second.isString())
        return std::nullopt;
    return entry->second.stringOr("");
}

bool inLibrary(const PhotoItem& photo, const std::string& variant)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    return !file.empty() && inLibrary(file, variant);
}

bool inLibrary(const std::filesystem::path& record, const std::string& variant)
{
    const std::optional<std::string> asset = handedAs(record, variant);
    if (!asset)
        return false;
    const std::vector<photos::Asset> held = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
    return std::any_of(held.begin(), held.end(),
                       [&](const photos::Asset& each) { return each.localIdentifier == *asset; });
}

}
