#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"

#include <cerrno>
#include <mutex>
#include <set>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosError.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoIdentity.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/RawPhoto.h"

namespace photolibraryrecord {

namespace {

// Said once for each file in a process, however often the file is read.
void tellOnce(const std::filesystem::path& file, const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (told.insert(file.string() + '\n' + message).second)
        zlog::warning(message);
}

// The entries as stored: none when there is no record; `damage` says why a record there cannot be read (told once),
// which then holds no entry. A link in the record's place is none of the photo's, and is not followed.
struct Stored {
    plist::Dict entries;
    std::string damage;
};

Stored readEntries(const std::filesystem::path& file)
{
    Result<plist::Value> value = plist::readFileWithoutFollowing(file, plist::kRecordFileBytes);
    if (!value) {
        if (value.error().code == ENOENT)
            return {};
        // A link is told once, where it is met, by the reader that refuses it.
        if (value.error().code != ELOOP)
            tellOnce(file,
                     "the record of a photo's saves cannot be read; the photo library's own word is taken: "
                         + value.error().message);
        return {{}, value.error().message};
    }
    if (!value->isDict()) {
        tellOnce(file,
                 "the record of a photo's saves is not a dictionary; the photo library's own word is taken: "
                     + file.string());
        return {{}, "it is not a dictionary"};
    }
    return {*value->dictPtr(), {}};
}

// A record that cannot be read (a folder, a pipe or a link in its place, or damaged) is moved aside within the
// photo's folder, so that the photo's saves go on with a record of their own and what stood there is kept.
Result<void> setAside(const std::filesystem::path& file, const std::string& damage)
{
    const std::filesystem::path folder = file.parent_path();
    const std::string stem = file.stem().string() + "-damaged";
    for (int n = 1; n <= 100; ++n) {
        const std::filesystem::path aside =
            folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + file.extension().string());
        Result<void> moved = files::renameWithoutReplacing(file, aside);
        if (moved) {
            zlog::error("the record of a photo's saves ", file.string(), " cannot be read (", damage, "); kept as ",
                        aside.string(), " and a new one begun");
            return {};
        }
        if (moved.error().code != EEXIST)
            return moved.error();
    }
    return makeError("no name is left to keep the damaged record " + file.string() + " aside", EEXIST);
}

constexpr const char* kAssetKey = "asset";
constexpr const char* kSourceKey = "source";

// An entry of the record: the asset it names, what the library was told it is made from (none in the entries of
// earlier versions), and whether an earlier version wrote it (the identifier alone).
struct Entry {
    std::string asset;
    std::optional<std::string> source;
    bool earlierForm = false;
};

std::optional<Entry> entryOf(const std::filesystem::path& file, const std::string& variant)
{
    const plist::Dict entries = readEntries(file).entries;
    const auto entry = entries.find(variant);
    if (entry == entries.end())
        return std::nullopt;
    if (entry->second.isString())
        return Entry{entry->second.stringOr(""), std::nullopt, true};
    if (const plist::Value& asset = entry->second[kAssetKey]; asset.isString()) {
        const plist::Value& source = entry->second[kSourceKey];
        return Entry{asset.stringOr(""), source.isString() ? std::optional(source.stringOr("")) : std::nullopt, false};
    }
    return std::nullopt;
}

std::optional<Entry> entryOf(const PhotoItem& photo, const std::string& variant)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return std::nullopt;
    return entryOf(file, variant);
}

// "photo 0001/0002": where the photo is in the store.
std::string placeOf(const PhotoItem& photo) { return "photo " + photoidentity::placeOf(photo); }

// The source the entry recorded, when it names this photo's place and this variant: what an earlier version handed
// over (its capture time as the photo's metadata held it then, edited since or not).
std::optional<std::string> recordedSource(const PhotoItem& photo, const std::string& variant,
                                          const std::optional<Entry>& entry)
{
    if (!entry || !entry->source)
        return std::nullopt;
    const std::string& recorded = *entry->source;
    const std::string place = placeOf(photo) + " ", form = " as " + variant;
    if (recorded.size() >= place.size() + form.size() && recorded.compare(0, place.size(), place) == 0
        && recorded.compare(recorded.size() - form.size(), form.size(), form) == 0)
        return recorded;
    return std::nullopt;
}

// The sources handed to the library in changes it has yet to answer: counted as held, so that another save asking
// meanwhile (the review's, while the auto-save's last photo is with the library) does not hand the same photo again.
std::mutex s_handingMutex;   // guards s_handing
std::multiset<std::string> s_handing;

// The library holds an asset made from `source`, or one is on its way to it from this process.
bool libraryHolds(const std::string& source)
{
    {
        std::lock_guard lock(s_handingMutex);
        if (s_handing.count(source))
            return true;
    }
    return photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetMadeFrom(source);
}

// An entry an earlier version wrote names an asset it handed over without a source: the library holding that asset
// (still without one) holds the photo.
bool heldAsWritten(const std::optional<Entry>& entry)
{
    return entry && entry->earlierForm
        && photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetWithoutSource(entry->asset);
}

// The change that hands the library an asset made from `source`, `record` writing its record first.
void handToLibraryRecorded(std::function<Result<void>(const std::string& asset)> record, std::string source,
                           std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                           std::function<void(Result<void>)> done)
{
    auto unrecorded = std::make_shared<std::optional<Error>>();
    {
        std::lock_guard lock(s_handingMutex);
        s_handing.insert(source);
    }
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [record = std::move(record), source, addResources = std::move(addResources), unrecorded] {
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
        [unrecorded, source, done = std::move(done)](Result<void> saved) {
            {
                std::lock_guard lock(s_handingMutex);
                if (auto handing = s_handing.find(source); handing != s_handing.end())
                    s_handing.erase(handing);
            }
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
    return rawphoto::isRaw(photo) || beneath::exists(photo.livePhotoPath())
        || beneath::exists(photo.portraitPhotoPath());
}

Result<void> handed(const PhotoItem& photo, const std::string& variant, const std::string& localIdentifier,
                    const std::string& source)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return makeError("the photo is in no group of the store");
    return handed(file, variant, localIdentifier, source);
}

Result<void> handed(const std::filesystem::path& record, const std::string& variant, const std::string& localIdentifier,
                    const std::string& source)
{
    Stored stored = readEntries(record);
    if (!stored.damage.empty()) {
        if (Result<void> keptAside = setAside(record, stored.damage); !keptAside)
            return keptAside;
    }
    stored.entries[variant] = plist::Dict{{kAssetKey, localIdentifier}, {kSourceKey, source}};
    return plist::writeFile(record, std::move(stored.entries), plist::Format::Xml);
}

void handToLibrary(std::shared_ptr<const PhotoItem> photo, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done)
{
    std::string source = sourceOf(*photo, variant);
    handToLibraryRecorded([photo = std::move(photo), variant = std::move(variant),
                           source](const std::string& asset) { return handed(*photo, variant, asset, source); },
                          source, std::move(addResources), std::move(done));
}

void handToLibrary(std::filesystem::path record, std::string variant,
                   std::function<void(photos::AssetCreationRequest&, const std::string& asset)> addResources,
                   std::function<void(Result<void>)> done)
{
    std::string source = sourceOf(record, variant);
    handToLibraryRecorded([record = std::move(record), variant = std::move(variant),
                           source](const std::string& asset) { return handed(record, variant, asset, source); },
                          source, std::move(addResources), std::move(done));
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
    // What the photo is, kept with its own file: its metadata or its record lost since changes nothing.
    const std::string identity = photoidentity::identityOf(photo);
    return identity.empty() ? placeOf(photo) + " as " + variant : "photo " + identity + " as " + variant;
}

bool inLibrary(const PhotoItem& photo, const std::string& variant)
{
    // The library's word, asked by what the photo is, whatever its record says or whether it has one.
    const std::string current = sourceOf(photo, variant);
    if (libraryHolds(current))
        return true;
    // What the record says was handed over, in the forms of earlier versions: a source naming the photo's place and a
    // capture time its metadata held then, or an asset handed over without one.
    const std::optional<Entry> entry = entryOf(photo, variant);
    if (heldAsWritten(entry))
        return true;
    const std::optional<std::string> recorded = recordedSource(photo, variant, entry);
    return recorded && *recorded != current && libraryHolds(*recorded);
}

std::string sourceOf(const std::filesystem::path& record, const std::string& variant)
{
    return "picture of " + record.filename().string() + " as " + variant;
}

bool inLibrary(const std::filesystem::path& record, const std::string& variant)
{
    // The library's word, whatever became of the record: the picture's source names its frame and its pixels.
    return libraryHolds(sourceOf(record, variant)) || heldAsWritten(entryOf(record, variant));
}

}
