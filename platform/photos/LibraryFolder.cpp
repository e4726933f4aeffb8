#include "platform/photos/LibraryFolder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/InterruptedWrites.h"
#include "platform/foundation/LockFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/LargestPhoto.h"
#include "platform/photos/AssetFileTag.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PhotosError.h"
#include "platform/photos/PreparedAsset.h"
#include "platform/photos/SourceIndex.h"

namespace fs = std::filesystem;

namespace photos {

namespace {

constexpr char kLockFileName[] = ".library.lock";
constexpr char kJournalFileName[] = ".library-change.plist";
// Names taken meanwhile by something that does not take the lock (a user copying files in) are skipped.
constexpr int kMaxClashes = 100;

// Held while the folder is written; released when the file is closed. Never opened through a link put in its place,
// which could name (or make) a file elsewhere, nor waiting on a named pipe there.
class FolderLock {
public:
    enum class Wait { Yes, No };
    // With Wait::No a lock another writer holds is not waited for: error() is then EWOULDBLOCK.
    explicit FolderLock(const fs::path& file, Wait wait = Wait::Yes) : m_fd(openLockFile(file))
    {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0)) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
        if (m_fd < 0)
            m_error = errno;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int error() const { return m_error; }

private:
    // errno tells why there is none.
    static int openLockFile(const fs::path& file)
    {
        Result<files::FileDescriptor> opened = lockfile::open(file);
        if (!opened) {
            errno = opened.error().code;
            return -1;
        }
        return opened->release();
    }

    int m_fd;
    int m_error = 0;
};

// The highest number among the folder's files.
int highestNumberInFolder(const fs::path& folder)
{
    int highest = 0;
    for (const beneath::Entry& entry : beneath::list(folder).valueOr({}))
        highest = std::max(highest, libraryindex::numberOfFileName(entry.name).value_or(0));
    return highest;
}

// The highest number among the names a record of the index gives its files, readable or not.
int highestNumberOf(const plist::Value& record)
{
    int highest = 0;
    if (auto resources = record["resources"].arrayPtr())
        for (const auto& resource : *resources)
            highest = std::max(highest, libraryindex::numberOfFileName(resource["file"].stringOr("")).value_or(0));
    return highest;
}

// The highest number among the folder's files and the names the index records (a file the user removed
// still holds its number, so that no later asset takes the name of an earlier one).
int highestNumber(const fs::path& folder, const plist::Array& records)
{
    int highest = highestNumberInFolder(folder);
    for (const auto& record : records)
        highest = std::max(highest, highestNumberOf(record));
    return highest;
}

// Every number a file of the folder or a record of the index takes (a record whose file was taken out keeps its
// number, as above).
std::set<int> usedNumbers(const fs::path& folder)
{
    std::set<int> used;
    for (const beneath::Entry& entry : beneath::list(folder).valueOr({}))
        if (auto number = libraryindex::numberOfFileName(entry.name))
            used.insert(*number);
    if (auto contents = libraryindex::read(folder))
        for (const plist::Array* records : {&contents->records, &contents->readable})
            for (const auto& record : *records)
                if (auto resources = record["resources"].arrayPtr())
                    for (const auto& resource : *resources)
                        if (auto number = libraryindex::numberOfFileName(resource["file"].stringOr("")))
                            used.insert(*number);
    return used;
}

int highestOf(const std::set<int>& numbers) { return numbers.empty() ? 0 : *numbers.rbegin(); }

// Said once for each folder in a process: every change after stays in the same case.
void tellNumbersUsedUp(const fs::path& folder)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (told.insert(folder.string()).second)
        zlog::warning("photo library in ", folder.string(),
                      " has no file number left above the highest: its lowest free numbers are taken");
}

void removeFiles(std::vector<fs::path>& placed, size_t from)
{
    for (size_t i = from; i < placed.size(); ++i) {
        if (Result<void> removed = beneath::remove(placed[i]); !removed)
            zlog::error("photo library: cannot remove ", placed[i].string(),
                        " after a failed change: ", removed.error().message);
    }
    placed.resize(from);
}

// When the file was last written, for a file whose metadata says nothing of when it was taken.
double modificationDate(const fs::path& file)
{
    Result<struct stat> status = beneath::status(file);
    if (!status)
        return 0;
    return double(status->st_mtim.tv_sec) + double(status->st_mtim.tv_nsec) / 1e9;
}

// The assets the files of one number make: each photo (the first with the number's movie beside it, when there
// is one movie), and each movie no photo took as a video of its own.
std::vector<Asset> assetsOfFiles(std::vector<fs::path> files)
{
    std::sort(files.begin(), files.end());
    std::vector<fs::path> photos, movies;
    for (const fs::path& file : files)
        (libraryindex::isMovieFileName(file.filename().string()) ? movies : photos).push_back(file);
    std::vector<Asset> assets;
    for (const fs::path& photo : photos) {
        Asset asset{libraryindex::newLocalIdentifier(), MediaType::Image, modificationDate(photo), std::nullopt, {}};
        if (auto bytes = files::readFile(photo, largestPhotoBytes)) {
            PhotoTaken taken = photoTakenOf(*bytes);
            asset.creationDate = taken.creationDate.value_or(asset.creationDate);
            asset.location = taken.location;
        }
        asset.resources.push_back({ResourceType::Photo, photo.filename().string(), photo});
        if (assets.empty() && movies.size() == 1) {
            asset.resources.push_back({ResourceType::PairedVideo, movies[0].filename().string(), movies[0]});
            movies.clear();
        }
        assets.push_back(std::move(asset));
    }
    for (const fs::path& movie : movies)
        assets.push_back({libraryindex::newLocalIdentifier(),
                          MediaType::Video,
                          modificationDate(movie),
                          std::nullopt,
                          {{ResourceType::Video, movie.filename().string(), movie}}});
    return assets;
}

// The assets the records describe; records this version cannot read are told once (SkippedRecords) and left out.
std::vector<Asset> assetsOfRecords(const fs::path& folder, const plist::Array& records)
{
    std::vector<Asset> assets;
    assets.reserve(records.size());
    libraryindex::SkippedRecords skipped;
    for (const plist::Value& record : records)
        if (auto asset = libraryindex::assetOf(record, folder, &skipped))
            assets.push_back(std::move(*asset));
    skipped.tell(folder);
    return assets;
}

// The file `resource` is the one the library wrote for `asset`: it carries that asset's record.
bool writtenFor(const Asset& asset, const AssetResource& resource)
{
    const fs::path folder = resource.fileURL.parent_path();
    const std::optional<Asset> tagged = assetfiletag::assetOfFile(folder, resource.originalFilename);
    return tagged && tagged->localIdentifier == asset.localIdentifier;
}

// The names of the folder's regular files.
std::set<std::string> regularFileNames(const fs::path& folder)
{
    std::vector<beneath::Entry> entries = beneath::list(folder).valueOr({});
    // In order, each name goes in at the end: a folder of 100,000 photos costs no search for each.
    std::sort(entries.begin(), entries.end(),
              [](const beneath::Entry& a, const beneath::Entry& b) { return a.name < b.name; });
    std::set<std::string> names;
    for (beneath::Entry& entry : entries) {
        if (entry.isRegularFile())
            names.insert(names.end(), std::move(entry.name));
        else if (entry.isLink() && libraryindex::isLibraryFileName(entry.name))
            (void)beneath::refuseLink(folder / entry.name);   // told once: what it points to is no asset
    }
    return names;
}

// The line that names the folder's unlisted files, said once however often the folder is listed the same way;
// none: the folder's files are all listed, and the next line is said again.
void tellUnlistedOnce(const fs::path& folder, const std::string& line)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> told;   // by folder: the line said last
    std::lock_guard lock(mutex);
    std::string& last = told[folder.string()];
    if (!line.empty() && line != last)
        zlog::warning(line);
    last = line;
}

// A file of a listed asset that a person renamed in the folder: the asset's file `from` is now `to`.
struct Renamed {
    std::string identifier;
    std::string from;
    std::string to;
};

// What the folder's numbered files that no listed asset names are.
struct UnlistedFiles {
    std::vector<Asset> assets;   // assets of their own: as written, from their files' own records, else from the files
    std::vector<Renamed> renamed;   // listed assets' files under the names a person gave them
    size_t asWritten = 0;           // of `assets`, those taken from their files' own records
    // Files carrying the record of another asset that stays as it is (copies of its file, their attributes kept): each
    // a photo of its own among `assets`.
    std::set<std::string> copies;
};

// Files carrying an asset's record (AssetFileTag.h) with their names, in the order of the names.
using TaggedFiles = std::vector<std::pair<std::string, Asset>>;

// The asset's file `name` is there and is the one the library wrote for it: it carries that asset's record, or none
// (as earlier libraries wrote their files).
bool ownFileIsThere(const fs::path& folder, const std::set<std::string>& files, const Asset& asset,
                    const std::string& name)
{
    if (!files.count(name))
        return false;
    const std::optional<Asset> tagged = assetfiletag::assetOfFile(folder, name);
    return !tagged || tagged->localIdentifier == asset.localIdentifier;
}

// The asset the index does not list that the files `tagged` carry the record of, as written: each of its files is the
// one of its own name, else one renamed from it (of its kind); a second of a kind is a copy. Its other files still
// there must be among `unlisted` and carry no record of their own, else the asset is none of them. `taken` names the
// files it takes.
std::optional<Asset> assetAsWritten(const std::set<std::string>& files, const std::set<std::string>& unlisted,
                                    const std::set<std::string>& carryingRecords, const TaggedFiles& tagged,
                                    std::vector<std::string>& taken, std::set<std::string>& copies)
{
    Asset asset = tagged.front().second;
    std::vector<std::string> named(asset.resources.size());
    // By name first: the file the asset names keeps its place, and another of its kind is the copy.
    for (const bool byOwnName : {true, false}) {
        for (const auto& [name, file] : tagged) {
            const std::optional<size_t> resource = assetfiletag::resourceOfFile(asset, name);
            if (resource && (asset.resources[*resource].originalFilename == name) != byOwnName)
                continue;
            if (resource && named[*resource].empty())
                named[*resource] = name;
            else
                copies.insert(name);
        }
    }
    for (size_t i = 0; i < asset.resources.size(); ++i) {
        AssetResource& resource = asset.resources[i];
        if (!named[i].empty()) {
            resource.fileURL = resource.fileURL.parent_path() / named[i];
            resource.originalFilename = named[i];
        } else if (files.count(resource.originalFilename)
                   && (!unlisted.count(resource.originalFilename)
                       || carryingRecords.count(resource.originalFilename))) {
            return std::nullopt;
        }
        taken.push_back(resource.originalFilename);
    }
    return asset;
}

// Takes out of `unlisted` the files that carry an asset's record: a file of a listed asset that a person renamed stays
// that asset's under its new name when the file the asset names for its kind is no longer its own there (a file then
// left there, another asset's, is looked at in turn); the files of an asset the index does not list make it again as
// written. A file carrying the record of an asset whose own file is there is a copy, and left among `unlisted`.
void takeTaggedFiles(const fs::path& folder, const std::set<std::string>& files, const std::vector<Asset>& listed,
                     const std::vector<Asset>& underWay, std::set<std::string>& unlisted, UnlistedFiles& found)
{
    // Made once a file carries a record: the listed assets by identifier, and the identifiers taken (listed, under way,
    // or taken here).
    std::map<std::string, const Asset*> listedAssets;
    std::set<std::string> identifiers;
    bool known = false;
    std::map<std::string, Asset> renamedAssets;   // listed assets as renamed here, by identifier
    std::set<std::string> carryingRecords;
    std::set<std::string> pending = unlisted;
    while (!pending.empty()) {
        std::map<std::string, TaggedFiles> tagged;   // by the asset's identifier
        for (const std::string& name : pending)
            if (std::optional<Asset> file = assetfiletag::assetOfFile(folder, name)) {
                carryingRecords.insert(name);
                tagged[file->localIdentifier].emplace_back(name, std::move(*file));
            }
        pending.clear();
        if (!tagged.empty() && !known) {
            for (const Asset& asset : listed) {
                listedAssets.emplace(asset.localIdentifier, &asset);
                identifiers.insert(asset.localIdentifier);
            }
            for (const Asset& asset : underWay)
                identifiers.insert(asset.localIdentifier);
            known = true;
        }
        for (const auto& [identifier, carriers] : tagged) {
            if (const auto listedAsset = listedAssets.find(identifier); listedAsset != listedAssets.end()) {
                Asset& asset = renamedAssets.try_emplace(identifier, *listedAsset->second).first->second;
                for (const auto& [name, file] : carriers) {
                    const std::optional<size_t> resource = assetfiletag::resourceOfFile(asset, name);
                    if (!resource
                        || ownFileIsThere(folder, files, asset, asset.resources[*resource].originalFilename)) {
                        found.copies.insert(name);
                        continue;
                    }
                    std::string& own = asset.resources[*resource].originalFilename;
                    found.renamed.push_back({identifier, own, name});
                    unlisted.erase(name);
                    if (files.count(own) && !unlisted.count(own)) {
                        unlisted.insert(own);
                        pending.insert(own);
                    }
                    own = name;
                }
            } else if (identifiers.count(identifier)) {
                // Of a change under way, or taken here from other files already: these are copies of its files.
                for (const auto& [name, file] : carriers)
                    found.copies.insert(name);
            } else {
                std::vector<std::string> taken;
                std::optional<Asset> asset =
                    assetAsWritten(files, unlisted, carryingRecords, carriers, taken, found.copies);
                if (!asset) {
                    for (const auto& [name, file] : carriers)
                        found.copies.insert(name);
                    continue;
                }
                identifiers.insert(identifier);
                for (const std::string& name : taken)
                    unlisted.erase(name);
                found.assets.push_back(std::move(*asset));
                ++found.asWritten;
            }
        }
    }
}

// The folder's numbered files (of `files`, its regular files) that no asset of `listed` (the index's) nor `underWay`
// (a change's under way) names, as an index made again takes them: a listed asset's file renamed by a person as that
// asset's, the files of the library's own assets as written, from the record each carries, else each from the file
// itself; the files are named in a log line that `said` begins. A file only a record that cannot be read names is taken
// too, so that every photo in the folder is listed whatever the index holds.
UnlistedFiles unlistedFiles(const fs::path& folder, const std::set<std::string>& files,
                            const std::vector<Asset>& listed, const std::vector<Asset>& underWay,
                            const std::string& said)
{
    std::set<std::string> named;
    for (const std::vector<Asset>* assets : {&listed, &underWay})
        for (const Asset& asset : *assets)
            for (const AssetResource& resource : asset.resources)
                named.insert(resource.originalFilename);
    std::set<std::string> unlisted;
    for (const std::string& name : files)
        if (libraryindex::numberOfFileName(name) && !named.count(name))
            unlisted.insert(name);
    if (unlisted.empty()) {
        tellUnlistedOnce(folder, {});
        return {};
    }
    std::string names;
    for (const std::string& name : unlisted)
        names += (names.empty() ? "" : ", ") + name;
    UnlistedFiles found;
    takeTaggedFiles(folder, files, listed, underWay, unlisted, found);
    std::map<int, std::vector<fs::path>> numbered;
    for (const std::string& name : unlisted)
        numbered[*libraryindex::numberOfFileName(name)].push_back(folder / name);
    for (auto& [number, files] : numbered)
        for (Asset& asset : assetsOfFiles(std::move(files)))
            found.assets.push_back(std::move(asset));
    std::string told = " (no readable record of the index names them";
    if (found.asWritten > 0)
        told += "; " + std::to_string(found.asWritten) + " of their assets as written, from their files' own records";
    for (const Renamed& renamed : found.renamed)
        told += "; " + renamed.to + " is " + renamed.from + " renamed, its asset still";
    if (!found.copies.empty()) {
        told += "; a copy of another asset's file, a photo of its own:";
        for (const std::string& copy : found.copies)
            told += " " + copy;
    }
    tellUnlistedOnce(folder, said + names + told + ")");
    return found;
}

// The renames by the identifier of the asset renamed.
std::multimap<std::string, const Renamed*> byIdentifier(const std::vector<Renamed>& renames)
{
    std::multimap<std::string, const Renamed*> renamed;
    for (const Renamed& rename : renames)
        renamed.emplace(rename.identifier, &rename);
    return renamed;
}

// Each listed asset's file as renamed.
void applyRenames(std::vector<Asset>& assets, const std::vector<Renamed>& renames)
{
    if (renames.empty())
        return;
    const std::multimap<std::string, const Renamed*> renamed = byIdentifier(renames);
    for (Asset& asset : assets) {
        const auto [first, last] = renamed.equal_range(asset.localIdentifier);
        for (auto rename = first; rename != last; ++rename)
            for (AssetResource& resource : asset.resources)
                if (resource.originalFilename == rename->second->from) {
                    resource.fileURL = resource.fileURL.parent_path() / rename->second->to;
                    resource.originalFilename = rename->second->to;
                }
    }
}

// Each record's file as renamed.
void applyRenames(plist::Array& records, const std::vector<Renamed>& renames)
{
    if (renames.empty())
        return;
    const std::multimap<std::string, const Renamed*> renamed = byIdentifier(renames);
    for (plist::Value& record : records) {
        const auto [first, last] = renamed.equal_range(record["localIdentifier"].stringOr(""));
        plist::Dict* fields = record.dictPtr();
        if (first == last || !fields)
            continue;
        const auto resources = fields->find("resources");
        if (resources == fields->end() || !resources->second.arrayPtr())
            continue;
        for (auto rename = first; rename != last; ++rename)
            for (plist::Value& resource : *resources->second.arrayPtr())
                if (plist::Dict* file = resource.dictPtr();
                    file && resource["file"].stringOr("") == rename->second->from)
                    (*file)["file"] = rename->second->to;
    }
}

// Records in `records` (`recorded`: the assets they describe) the folder's numbered files that none of them names, as
// unlistedFiles takes them; a copy of another asset's file carries the record of its own asset from now on, so that it
// stays that photo wherever it goes. True when anything was recorded.
bool recordUnlistedFiles(const fs::path& folder, plist::Array& records, std::vector<Asset>& recorded,
                         const std::string& said)
{
    UnlistedFiles found = unlistedFiles(folder, regularFileNames(folder), recorded, {}, said);
    applyRenames(records, found.renamed);
    applyRenames(recorded, found.renamed);
    for (Asset& asset : found.assets) {
        for (const AssetResource& resource : asset.resources)
            if (found.copies.count(resource.originalFilename))
                if (Result<void> tagged = assetfiletag::tagFile(resource.fileURL, asset); !tagged)
                    zlog::warning("photo library: ", resource.originalFilename, ", a copy of another asset's file, ",
                                  "still carries that asset's record: ", tagged.error().message);
        records.push_back(libraryindex::recordOf(asset));
        recorded.push_back(std::move(asset));
    }
    return !found.renamed.empty() || !found.assets.empty();
}

// An index made again for a damaged one: the records still readable in it, then the folder's numbered files that
// none of those names, as recordUnlistedFiles takes them.
plist::Array rebuiltIndex(const fs::path& folder, const plist::Array& readable)
{
    plist::Array records;
    std::vector<Asset> kept;
    libraryindex::SkippedRecords skipped;
    for (const plist::Value& record : readable)
        if (auto asset = libraryindex::assetOf(record, folder, &skipped)) {
            records.push_back(record);
            kept.push_back(std::move(*asset));
        }
    skipped.tell(folder);
    const size_t keptRecords = records.size();
    recordUnlistedFiles(folder, records, kept, "photo library index in " + folder.string() + " made again with ");
    zlog::warning("photo library index in ", folder.string(), " made again: ", keptRecords,
                  " records kept from the damaged one, ", records.size() - keptRecords,
                  " made from the folder's files");
    return records;
}

// The index of sources names an asset by its first file, as the library names its files. An asset whose first file a
// person named otherwise ("img_0099.jpg", "IMG_99.JPG") is given to it under that file's number with this extension,
// which no file the library writes has: a question it leads to looks among the folder's files of that number.
constexpr char kNamedOtherwise[] = "0";

// The asset as the index of sources takes it (above).
Asset asTheIndexOfSourcesNamesIt(Asset asset)
{
    if (asset.resources.empty())
        return asset;
    std::string& first = asset.resources.front().originalFilename;
    if (const std::optional<int> number = libraryindex::numberOfFileName(first);
        number && !libraryindex::isLibraryFileName(first))
        first = libraryindex::fileName(*number, kNamedOtherwise);
    return asset;
}

// The names of the folder's files that the index of sources' `name` stands for: itself, or, for an asset's first file
// named otherwise, the folder's numbered files of its number that are not named as the library names files.
std::vector<std::string> filesNamedBy(const fs::path& folder, const std::string& name)
{
    const std::optional<int> number = libraryindex::numberOfFileName(name);
    if (!number || name != libraryindex::fileName(*number, kNamedOtherwise))
        return {name};
    std::vector<std::string> names{name};
    for (const beneath::Entry& entry : beneath::list(folder).valueOr({}))
        if (entry.isRegularFile() && entry.name != name && libraryindex::numberOfFileName(entry.name) == number
            && !libraryindex::isLibraryFileName(entry.name))
            names.push_back(entry.name);
    return names;
}

Error unavailable(const std::string& what, const fs::path& path, int error)
{
    return photosError(DataUnavailable,
                       "the photo library is unavailable: " + what + " " + path.string() + ": "
                           + std::error_code(error, std::generic_category()).message());
}

}

Result<std::vector<Asset>> LibraryFolder::add(std::vector<PreparedAsset> assets, const WriteCheck& check)
{
    if (Result<void> made = beneath::makeFolders(m_folder); !made)
        return unavailable("cannot make", m_folder, made.error().code);
    FolderLock lock(m_folder / kLockFileName);
    if (lock.error())
        return unavailable("cannot lock", m_folder / kLockFileName, lock.error());
    // While only this library's writers have changed the folder since the index was last looked at, a change
    // costs what its own assets cost: the index is not read, and its records are appended to its additions.
    // Anything else (a change cut short, a file put in or taken out by hand, the folder put back from a copy, a
    // damaged index or index of sources) is dealt with first by reading the index whole, as a start does. The index
    // of sources takes the change's keys when it covered the folder before the change (else it is made again when
    // the index is next read whole).
    bool tableCovered = sourceindex::covers(m_folder);
    std::optional<int> highest = tableCovered ? libraryindex::highestNumberIfUnchanged(m_folder) : std::nullopt;
    if (!highest || beneath::exists(m_folder / kJournalFileName)) {
        // From what was read, not from the additions' note: a folder dated ahead of the clock is never seen
        // unchanged, and is read whole at each change until the clock reaches it.
        Result<int> read = readIndexUnderLock();
        if (!read)
            return read.error();
        highest = *read;
        tableCovered = sourceindex::covers(m_folder);
    }

    int number = *highest + 1;
    std::optional<std::set<int>> numbersInUse;   // once the numbers above the highest are used up
    std::vector<fs::path> placed;
    std::vector<Asset> added;
    plist::Array records;
    for (auto& prepared : assets) {
        auto asset = place(prepared, number, numbersInUse, placed, added, check);
        if (!asset) {
            removeFiles(placed, 0);
            removeJournal();
            return asset.error();
        }
        records.push_back(libraryindex::recordOf(*asset));
        added.push_back(std::move(*asset));
    }
    // Numbers taken from below leave the highest in use where it was: the next change falls back as well.
    const int highestInUse = numbersInUse ? std::max(number - 1, highestOf(*numbersInUse)) : number - 1;
    Result<void> indexed = check ? check(m_folder / libraryindex::kFileName) : Result<void>();
    if (indexed)
        indexed = libraryindex::append(m_folder, records, highestInUse);
    if (!indexed) {
        removeFiles(placed, 0);
        removeJournal();
        return photosErrorOfFileFailure(indexed.error());
    }
    // The change is in: its assets are found by what they are asked for by from now on.
    if (tableCovered)
        sourceindex::add(m_folder, added);
    markSeen(sourceindex::stampOf(m_folder));
    foldLargeAdditions(highestInUse);
    return added;
}

void LibraryFolder::foldLargeAdditions(int highest) const
{
    if (!libraryindex::additionsOutgrown(m_folder))
        return;
    const sourceindex::Stamp before = sourceindex::stampOf(m_folder);
    auto contents = libraryindex::read(m_folder);
    Result<void> folded = contents && contents->damage.empty() && contents->additionsDamage.empty()
        ? libraryindex::write(m_folder, contents->records, highest)
        : Result<void>(photosError(DataUnavailable, "the index or its additions cannot be read"));
    if (!folded) {
        // The additions stay as they are, to be folded by the next start.
        zlog::warning("photo library: cannot fold the index's additions into it: ", folded.error().message);
        return;
    }
    markSeen(before);
}

Result<void> LibraryFolder::recover(const std::function<void(bool holding)>& holding)
{
    std::error_code error;
    if (!fs::is_directory(m_folder, error))
        return {};
    std::optional<FolderLock> lock;
    lock.emplace(m_folder / kLockFileName, FolderLock::Wait::No);
    if (lock->error() == EWOULDBLOCK) {
        if (holding)
            holding(false);
        lock.emplace(m_folder / kLockFileName);
    }
    if (lock->error())
        return unavailable("cannot lock", m_folder / kLockFileName, lock->error());
    if (holding)
        holding(true);
    // Nothing was left to finish when nothing but the library's writers changed the folder since it last looked:
    // a start then costs a few looks, whatever the library holds.
    if (seenUnchanged() && sourceindex::covers(m_folder))
        return {};
    if (Result<int> read = readIndexUnderLock(); !read)
        return read.error();
    return {};
}

bool LibraryFolder::seenUnchanged() const
{
    return libraryindex::unchangedSinceSeen(m_folder) && !beneath::exists(m_folder / kJournalFileName);
}

bool LibraryFolder::holds(const sourceindex::Key& key) const
{
    std::error_code error;
    if (!fs::is_directory(m_folder, error))
        return false;
    std::optional<std::vector<std::string>> files;
    if (seenUnchanged())
        files = sourceindex::filesFor(m_folder, key);
    // The asset asked for is among the files the table gives: its file is there and, when it carries its asset's
    // record, it is the asset asked for (under whatever name it has).
    auto answered = [&] {
        return std::any_of(files->begin(), files->end(), [&](const std::string& given) {
            for (const std::string& name : filesNamedBy(m_folder, given)) {
                const Result<struct stat> status = beneath::status(m_folder / name);
                if (!status || !S_ISREG(status->st_mode))
                    continue;
                const std::optional<Asset> tagged = assetfiletag::assetOfFile(m_folder, name);
                if (!tagged || sourceindex::answers(key, *tagged))
                    return true;
            }
            return false;
        });
    };
    bool changedBeside = false;   // the table covers the records alone: the folder may have changed beside them
    if (!files) {
        // The folder changed since the library last looked (a change under way or cut short, a file put in, taken
        // out or renamed), or its index of sources is to be made again: what is left is dealt with as a start deals
        // with it, and the table answers. A change under way is not waited for (whoever asks may be drawing a screen):
        // the table answers as it covers the index before that change, whose assets are not in the library until it
        // ends.
        FolderLock lock(m_folder / kLockFileName, FolderLock::Wait::No);
        if (!lock.error()) {
            if (seenUnchanged())
                files = sourceindex::filesFor(m_folder, key);
            if (!files && readIndexUnderLock())
                files = sourceindex::filesFor(m_folder, key);
        } else if (lock.error() == EWOULDBLOCK) {
            files = sourceindex::filesFor(m_folder, key, sourceindex::Covering::Records);
            changedBeside = true;
        }
    }
    if (files && !files->empty() && changedBeside && !answered()) {
        // The asset's file is not where the table last saw it: a person may have renamed it while the change goes
        // on, which the library has yet to take in. The listing, which takes in what a person renamed, answers.
        const std::vector<Asset> listed = assets();
        return std::any_of(listed.begin(), listed.end(),
                           [&](const Asset& asset) { return sourceindex::answers(key, asset); });
    }
    if (!files) {
        // Read whole, as a listing is: slow in a large library, but the library's own answer. Told once: a disk
        // that keeps the table from being made again would say it at each question.
        static std::atomic<bool> told = false;
        if (!told.exchange(true))
            zlog::warning("photo library in ", m_folder.string(),
                          ": its index of sources cannot be used; the library is read whole to answer");
        const std::vector<Asset> listed = assets();
        return std::any_of(listed.begin(), listed.end(),
                           [&](const Asset& asset) { return sourceindex::answers(key, asset); });
    }
    return answered();
}

std::optional<int> LibraryFolder::coverAsRecorded(const std::vector<beneath::Entry>& entries) const
{
    if (beneath::status(m_folder / kJournalFileName))
        return std::nullopt;
    // The folder's numbered files that no readable record has named yet.
    std::unordered_set<std::string_view> unnamed;
    unnamed.reserve(entries.size());
    int highest = 0;
    for (const beneath::Entry& entry : entries) {
        const std::optional<int> number = libraryindex::numberOfFileName(entry.name);
        if (!number)
            continue;
        if (entry.isRegularFile())
            unnamed.insert(entry.name);
        highest = std::max(highest, *number);
    }
    sourceindex::RecordedKeys keys(unnamed.size());
    libraryindex::SkippedRecords skipped;
    const Result<bool> whole = libraryindex::forEachRecordIfWhole(m_folder, [&](const plist::Value& record) {
        highest = std::max(highest, highestNumberOf(record));
        if (std::optional<Asset> asset = libraryindex::assetOf(record, m_folder, &skipped)) {
            for (const AssetResource& resource : asset->resources)
                unnamed.erase(resource.originalFilename);
            keys.add(asTheIndexOfSourcesNamesIt(std::move(*asset)));
        }
    });
    if (!whole || !*whole || !unnamed.empty())
        return std::nullopt;
    skipped.tell(m_folder);
    tellUnlistedOnce(m_folder, {});
    sourceindex::cover(m_folder, keys);
    markSeen(sourceindex::stampOf(m_folder));
    return highest;
}

Result<int> LibraryFolder::readIndexUnderLock() const
{
    removeStaleTemporaries();
    if (std::optional<int> highest = coverAsRecorded(beneath::list(m_folder).valueOr({})))
        return *highest;
    auto contents = libraryindex::read(m_folder);
    if (!contents)
        return photosError(DataUnavailable, "the photo library's index cannot be read: " + contents.error().message);
    if (contents->damagedLines > 0)
        zlog::warning("photo library: ", contents->damagedLines, " lines of the index's additions in ",
                      m_folder.string(), " cannot be read (a change cut short, or damage); their files are listed ",
                      "from the folder");
    if (!contents->additionsDamage.empty()) {
        if (auto setAside = setAsideDamaged(libraryindex::kAdditionsFileName, contents->additionsDamage); !setAside)
            return setAside.error();
    }
    if (!contents->damage.empty()) {
        if (auto setAside = setAsideDamaged(libraryindex::kFileName, contents->damage); !setAside)
            return setAside.error();
        contents->records = rebuiltIndex(m_folder, contents->readable);
    }
    // A journal is a file the library writes whole: anything else in its place (a folder, a pipe, a link) holds
    // no change of its own and stands in the way of every change to come.
    if (const Result<struct stat> journal = beneath::status(m_folder / kJournalFileName);
        journal && !S_ISREG(journal->st_mode)) {
        if (S_ISLNK(journal->st_mode))
            (void)beneath::refuseLink(m_folder / kJournalFileName);   // told once, as every link met here is
        if (auto setAside = setAsideDamaged(kJournalFileName, "it is no file the library writes"); !setAside)
            return setAside.error();
    }
    auto finished = finishCutShortChange(contents->records);
    if (!finished)
        return finished.error();
    // Files an index that reads well does not list (its records lost or spoiled, or files put in by hand) are
    // recorded, so that they keep their identifiers from now on. Records this version cannot read stay as they
    // are, for a version that can.
    std::vector<Asset> recorded = assetsOfRecords(m_folder, contents->records);
    const bool recordedFiles = recordUnlistedFiles(m_folder, contents->records, recorded,
                                                   "photo library in " + m_folder.string() + " indexes ");
    // Written whole (its additions folded in) when something was mended or added here, when the additions are to
    // be started or have outgrown their part; otherwise a start costs a read.
    const bool mended = !contents->damage.empty() || !contents->additionsDamage.empty() || contents->damagedLines > 0
        || contents->repeatedRecords > 0 || *finished || recordedFiles;
    const int highest = highestNumber(m_folder, contents->records);
    if (mended || !contents->additionsStarted || libraryindex::additionsOutgrown(m_folder)) {
        if (auto indexed = libraryindex::write(m_folder, contents->records, highest); !indexed)
            return photosErrorOfFileFailure(indexed.error());
    }
    sourceindex::RecordedKeys keys(recorded.size());
    for (Asset& asset : recorded)
        keys.add(asTheIndexOfSourcesNamesIt(std::move(asset)));
    sourceindex::cover(m_folder, keys);
    markSeen(sourceindex::stampOf(m_folder));
    return highest;
}

Result<bool> LibraryFolder::finishCutShortChange(plist::Array& records) const
{
    const fs::path journal = m_folder / kJournalFileName;
    if (!beneath::exists(journal))
        return false;
    // Never through a link: a link in the journal's place names no change of the library's.
    auto written = plist::readFileWithoutFollowing(journal, libraryindex::kLargestFileBytes);
    const plist::Array* cutShort = written ? written->arrayPtr() : nullptr;
    // An asset is listed already when the index was written before the journal could be removed, or when an
    // index made again from the folder's files took its files.
    std::set<std::string> indexed, indexedFiles;
    for (const auto& record : records) {
        indexed.insert(record["localIdentifier"].stringOr(""));
        if (auto resources = record["resources"].arrayPtr())
            for (const auto& resource : *resources)
                indexedFiles.insert(resource["file"].stringOr(""));
    }
    size_t adopted = 0, foreign = 0;
    for (const plist::Value& record : cutShort ? *cutShort : plist::Array{}) {
        std::optional<Asset> asset = libraryindex::assetOf(record, m_folder);
        if (!asset || indexed.count(asset->localIdentifier)
            || std::any_of(asset->resources.begin(), asset->resources.end(), [&](const AssetResource& resource) {
                   return indexedFiles.count(resource.originalFilename);
               }))
            continue;
        // A change of the library names only files as it names them: a record naming any other file (a journal
        // damaged, or crafted) is none of its changes, and nothing of it is taken in or removed.
        if (!std::all_of(asset->resources.begin(), asset->resources.end(), [](const AssetResource& resource) {
                return libraryindex::isLibraryFileName(resource.originalFilename);
            })) {
            ++foreign;
            continue;
        }
        const bool whole = std::all_of(asset->resources.begin(), asset->resources.end(),
                                       [](const AssetResource& resource) { return beneath::exists(resource.fileURL); });
        for (const AssetResource& resource : asset->resources) {
            if (whole) {
                zlog::warning("photo library: ", resource.originalFilename,
                              ", left by a change cut short, is added to the library");
            } else if (!beneath::exists(resource.fileURL)) {
                continue;
            } else if (!writtenFor(*asset, resource)) {
                // Named as the library names files, as a camera names them too: a file it did not write for this
                // asset (one copied in by hand) is a person's, and is listed as any file put in.
                zlog::warning("photo library: ", resource.originalFilename,
                              ", named by a change cut short but not written by it, is left as it is");
            } else if (beneath::remove(resource.fileURL)) {
                zlog::warning("photo library: ", resource.originalFilename, ", part of a change cut short, is removed");
            }
        }
        if (whole) {
            records.push_back(record);
            ++adopted;
        }
    }
    if (!cutShort)
        zlog::error("photo library: the journal of a change cut short cannot be read; its files are left as they are");
    if (foreign > 0)
        zlog::error("photo library: the journal of a change cut short names ", foreign,
                    " assets with files the library never names; their files are left as they are");
    return adopted > 0;
}

Result<void> LibraryFolder::writeJournal(const std::vector<Asset>& assets) const
{
    plist::Array records;
    for (const Asset& asset : assets)
        records.push_back(libraryindex::recordOf(asset));
    return plist::writeFile(m_folder / kJournalFileName, plist::Value(std::move(records)), plist::Format::Xml);
}

void LibraryFolder::removeJournal() const
{
    if (Result<void> removed = beneath::remove(m_folder / kJournalFileName); !removed)
        zlog::error("photo library: cannot remove the change journal: ", removed.error().message);
}

void LibraryFolder::markSeen(const sourceindex::Stamp& before) const
{
    removeJournal();
    libraryindex::markFolderSeen(m_folder);
    sourceindex::carryOver(m_folder, before);
}

Result<Asset> LibraryFolder::place(PreparedAsset& prepared, int& number, std::optional<std::set<int>>& numbersInUse,
                                   std::vector<fs::path>& placed, const std::vector<Asset>& added,
                                   const WriteCheck& check) const
{
    for (int clashes = 0;; ++clashes, ++number) {
        // A number past the names' digits would name a file no scan of the folder reads again. With none left above
        // the highest in use (a file named with the last number, put in by hand), the lowest numbers no file and no
        // record takes serve, as the store's runs fall back: an asset that sorts first is better than none. A
        // highest number noted that nothing takes (additions written by hand) is no highest at all.
        if (number > libraryindex::kLargestFileNumber && !numbersInUse) {
            numbersInUse = usedNumbers(m_folder);
            if (const int highest = highestOf(*numbersInUse); highest < libraryindex::kLargestFileNumber) {
                number = highest + 1;
            } else {
                number = 1;
                tellNumbersUsedUp(m_folder);
            }
        }
        while (numbersInUse && number <= libraryindex::kLargestFileNumber && numbersInUse->count(number))
            ++number;
        if (number > libraryindex::kLargestFileNumber)
            return photosError(WriteFailed,
                               "the photo library's file numbers are used up: every one up to "
                                   + std::to_string(libraryindex::kLargestFileNumber) + " is taken");
        Asset asset{prepared.localIdentifier, prepared.mediaType, prepared.creationDate, prepared.location, {}};
        asset.source = prepared.source;
        for (const auto& file : prepared.files) {
            std::string name = libraryindex::fileName(number, file.extension);
            asset.resources.push_back({file.type, name, m_folder / name});
        }
        // A name something else took meanwhile is passed over before the journal names it, so that the journal
        // never claims a file that is not the change's own.
        const bool taken = std::any_of(asset.resources.begin(), asset.resources.end(),
                                       [](const auto& resource) { return beneath::exists(resource.fileURL); });
        if (taken && clashes < kMaxClashes)
            continue;
        // The journal names the files before they are put in place: a process killed in between leaves no file
        // that the next writer would not adopt or remove.
        std::vector<Asset> journaled = added;
        journaled.push_back(asset);
        // Each file carries the asset's record from before it is in place: it is known as the library's own
        // whatever becomes of the index or the journal.
        const std::optional<files::FileAttribute> tag = assetfiletag::attributeOf(asset);
        if (auto journal = writeJournal(journaled); !journal)
            return photosErrorOfFileFailure(journal.error());
        size_t placedBefore = placed.size();
        bool clashed = false;
        for (size_t i = 0; i < prepared.files.size(); ++i) {
            const fs::path& path = asset.resources[i].fileURL;
            Result<void> written = check ? check(path) : Result<void>();
            if (written)
                written = files::writeAtomicallyWithoutReplacing(path, prepared.files[i].bytes, tag);
            if (!written) {
                removeFiles(placed, placedBefore);
                if (written.error().code == EEXIST && clashes < kMaxClashes) {
                    clashed = true;
                    break;
                }
                return photosErrorOfFileFailure(written.error());
            }
            placed.push_back(path);
        }
        if (!clashed) {
            ++number;
            return asset;
        }
    }
}

Result<void> LibraryFolder::setAsideDamaged(const std::string& name, const std::string& damage) const
{
    fs::path damaged = m_folder / name;
    // ".library.plist" is kept as ".library-damaged-<time>.plist", ".library-additions" as
    // ".library-additions-damaged-<time>.plist", ".library-change.plist" as ".library-change-damaged-<time>.plist".
    std::string stem = fs::path(name).extension() == ".plist" ? fs::path(name).stem().string() : name;
    stem += "-damaged-" + std::to_string(std::time(nullptr));
    fs::path aside = m_folder / (stem + ".plist");
    for (int n = 1; beneath::exists(aside); ++n)
        aside = m_folder / (stem + "-" + std::to_string(n) + ".plist");
    // A second name for a damaged file, which the index made again then replaces: a process killed in between
    // leaves the damaged file in place, to be dealt with again at the next start, never no index at all. Anything
    // else in its place (a folder, a pipe, a link, never followed) holds no record of the library's, is never read
    // through and cannot be written over: it is moved aside.
    Result<struct stat> status = beneath::status(damaged);
    Result<void> keptAside;
    if (status && !S_ISREG(status->st_mode)) {
        keptAside = beneath::rename(damaged, aside, beneath::Replace::No);
    } else {
        keptAside = beneath::link(damaged, aside);
        if (!keptAside) {
            Result<std::vector<uint8_t>> bytes = files::readFile(damaged, libraryindex::kLargestFileBytes);
            keptAside = bytes ? files::writeNewFile(aside, *bytes) : Result<void>(bytes.error());
        }
    }
    if (!keptAside)
        return unavailable("cannot set aside the damaged file", damaged, keptAside.error().code);
    zlog::error("photo library: ", damaged.string(), " is damaged (", damage, "); kept as ", aside.string(),
                name == kJournalFileName ? "" : " and a new index made");
    return {};
}

// Under the lock no write to the library is under way, so a temporary file of its own is what a write cut short left
// behind. The folder is a person's too: only the names the library gives its files are its own.
void LibraryFolder::removeStaleTemporaries() const
{
    const auto ours = [](const std::string& name) {
        // A temporary file is named after what it replaces with a dot before it: ".IMG_0001.JPG.tmp-…",
        // "..library.plist.tmp-…", "..library-additions.tmp-…", "..library-change.plist.tmp-…",
        // "..library-sources.tmp-…".
        return name.rfind(std::string(".") + libraryindex::kFileNamePrefix, 0) == 0
            || name.rfind(std::string(".") + libraryindex::kFileName, 0) == 0
            || name.rfind(std::string(".") + libraryindex::kAdditionsFileName, 0) == 0
            || name.rfind(std::string(".") + kJournalFileName, 0) == 0
            || name.rfind(std::string(".") + sourceindex::kFileName, 0) == 0;
    };
    for (const std::string& name : interruptedwrites::clearFolder(m_folder, ours))
        zlog::warning("photo library: removed ", name, ", left by a write cut short");
}

std::vector<Asset> LibraryFolder::assets() const
{
    // Read without the lock, so nothing is written here: a file the index does not list is listed from the file
    // (with an identifier of this listing's own) until the next writer records it.
    plist::Array records;
    if (auto contents = libraryindex::read(m_folder); !contents) {
        zlog::warning("photo library: ", contents.error().message, "; its files are listed from the folder");
    } else if (!contents->damage.empty()) {
        zlog::warning("photo library index in ", m_folder.string(), " is damaged: ", contents->damage,
                      "; what it still holds and the folder's files are listed");
        records = std::move(contents->readable);
    } else {
        records = std::move(contents->records);
    }
    const std::set<std::string> files = regularFileNames(m_folder);
    std::vector<Asset> recorded = assetsOfRecords(m_folder, records);
    // The files a change under way is putting in place are its own until it records them.
    std::vector<Asset> underWay;
    if (auto journal = plist::readFileWithoutFollowing(m_folder / kJournalFileName, libraryindex::kLargestFileBytes);
        journal && journal->arrayPtr())
        underWay = assetsOfRecords(m_folder, *journal->arrayPtr());
    UnlistedFiles unlisted =
        unlistedFiles(m_folder, files, recorded, underWay, "photo library in " + m_folder.string() + " lists ");
    applyRenames(recorded, unlisted.renamed);
    // An asset whose file was taken out of the folder (the library is a folder a person may tidy) is no longer in
    // the library, though its record stays and keeps its number taken; a paired movie taken out leaves a still. An
    // asset made again from a file's own record names its files as written: those taken out go as well.
    std::vector<Asset> assets;
    for (std::vector<Asset>* found : {&recorded, &unlisted.assets})
        for (Asset& asset : *found) {
            if (!files.count(asset.resources.front().originalFilename))
                continue;
            std::erase_if(asset.resources,
                          [&](const AssetResource& resource) { return !files.count(resource.originalFilename); });
            assets.push_back(std::move(asset));
        }
    std::stable_sort(assets.begin(), assets.end(),
                     [](const Asset& a, const Asset& b) { return a.creationDate < b.creationDate; });
    return assets;
}

}
