#include "src/Classes/PhotoManager/PhotoManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/InterruptedWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SecondName.h"
#include "platform/graphics/LargestPhoto.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/RawPhoto.h"

namespace fs = std::filesystem;

namespace {

std::mutex s_instanceMutex;   // guards s_instance
std::unique_ptr<PhotoManager> s_instance;

// The number of a folder the store named itself: "%04i" of a number from 1, nothing else. Any other name ("-0005",
// "+9999", " 0003 ", "00003", other scripts' digits) would read as a number whose own name is another folder, so
// it is no run's or photo's folder, whatever it holds.
std::optional<int> storeFolderNumber(std::string_view name)
{
    constexpr size_t longestName = 10;   // INT_MAX's digits
    if (name.size() < 4 || name.size() > longestName
        || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int64_t value = 0;
    for (char c : name)
        value = value * 10 + (c - '0');
    if (value < 1 || value > INT_MAX || photofiles::folderName(int(value)) != name)
        return std::nullopt;
    return int(value);
}

struct FolderEntry {
    std::string name;
    std::optional<int> number;   // none: a name the store never gives a folder
    bool isDirectory = false;    // a folder itself, not a link to one
    bool isLink = false;
};

// The entries of a folder, hidden ones left out unless asked for, in number order (the entries of no number
// last, by name). The numbers are the order the folders were made in, which later writes into them do not change.
std::vector<FolderEntry> listFolder(const fs::path& folder, bool withHidden = false)
{
    std::vector<FolderEntry> entries;
    // Links are not followed: a folder of the store is one it made, never one elsewhere that a link names,
    // whose files the store would list, copy into and remove as its own.
    Result<std::vector<beneath::Entry>> listed = beneath::list(folder);
    if (!listed) {
        zlog::warning("photo store cannot list ", folder.string(), ": ", listed.error().message);
        return entries;
    }
    for (beneath::Entry& entry : *listed) {
        if (!withHidden && entry.name.starts_with('.'))
            continue;
        const std::optional<int> number = storeFolderNumber(entry.name);
        entries.push_back({std::move(entry.name), number, entry.isFolder(), entry.isLink()});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.number.has_value() != b.number.has_value())
            return a.number.has_value();
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    return entries;
}

// The photo's own file, not a link to one elsewhere.
bool holdsPhotoFile(const fs::path& photoFolder)
{
    Result<struct stat> status = beneath::status(photoFolder / photofiles::kPhoto);
    return status && S_ISREG(status->st_mode);
}

// Ends the erases a process killed mid-way left in `folder`: what they renamed aside goes.
void finishErasing(const fs::path& folder)
{
    Result<std::vector<std::string>> finished = beneath::finishErasing(folder);
    if (!finished) {
        zlog::error("photo store cannot finish the erases left in ", folder.string(), ": ", finished.error().message);
        return;
    }
    for (const std::string& name : *finished)
        zlog::warning("photo store finished erasing ", (folder / name).string(), ", cut short before");
}

// A RAW photo's file under its second name, "raw.dng", when the folder lacks it: an earlier version made that name
// after the photo, and a process killed in between left it out (as may a hand). A file that has a name elsewhere
// already is none the store wrote as it writes a photo, and is neither opened nor given another.
void restoreRawName(const fs::path& photoFolder)
{
    const Result<struct stat> photo = beneath::status(photoFolder / photofiles::kPhoto);
    if (!photo || photo->st_nlink != 1 || !rawphoto::isRawFile(photoFolder / photofiles::kPhoto))
        return;
    if (Result<void> linked = beneath::link(photoFolder / photofiles::kPhoto, photoFolder / photofiles::kRaw); !linked)
        zlog::error("photo store cannot give a RAW photo its name ", photofiles::kRaw, ": ", linked.error().message);
    else
        zlog::warning("photo store gave ", (photoFolder / photofiles::kPhoto).string(), " back its name ",
                      photofiles::kRaw);
}

// What a load passes over where a run's or a photo's folder should be, in words.
const char* notAFolder(const FolderEntry& entry) { return entry.isLink ? "a link where a " : "a file where a "; }

// A run's folder as the store leaves one: a folder of its own holding a photo's folder. Only such a folder raises
// the next run's number: a stray file, a link or an empty folder under a number's name was never a run, and one
// named by the highest number would leave no number for any run after it.
bool holdsARun(const fs::path& groupFolder, const FolderEntry& entry)
{
    if (!entry.isDirectory)
        return false;
    for (const FolderEntry& photo : listFolder(groupFolder / entry.name))
        if (photo.number && photo.isDirectory)
            return true;
    return false;
}

// A photo whose metadata cannot be read is kept, with no capture time or position: said once, at start.
void warnOfUnreadableMetadata(const fs::path& photoFolder)
{
    const fs::path path = photoFolder / photofiles::kMetadata;
    // Never through a link: a link in its place names a file elsewhere, which the store has no business opening.
    Result<plist::Value> metadata = plist::readFileWithoutFollowing(path, plist::kRecordFileBytes);
    if (!metadata)
        zlog::warning("photo store keeps ", photoFolder.string(), " without its metadata: ", metadata.error().message);
    else if (!metadata->dictPtr())
        zlog::warning("photo store keeps ", photoFolder.string(), " without its metadata: ", path.string(),
                      " is not a dictionary");
}
}

PhotoManager& PhotoManager::instance()
{
    std::lock_guard lock(s_instanceMutex);
    if (!s_instance)
        s_instance = std::make_unique<PhotoManager>(paths::library() / photofiles::kPhotosFolder);
    return *s_instance;
}

void PhotoManager::destroyInstance()
{
    std::lock_guard lock(s_instanceMutex);
    s_instance.reset();
}

PhotoManager::PhotoManager(fs::path root) : m_settings(std::make_shared<PhotoStoreSettings>(std::move(root)))
{
    // The store's own folder: a link or a file in its place is set aside (and told), never followed or removed.
    if (Result<void> made = beneath::makeOwnFolder(photosPath()); !made)
        zlog::error("photo store cannot make its folder ", photosPath().string(), ": ", made.error().message);
}

void PhotoManager::reloadData()
{
    std::lock_guard lock(m_mutex);
    reloadLocked();
}

void PhotoManager::reloadLocked()
{
    m_allPhotos.clear();
    m_photoCount = 0;
    m_loadedPhotos.clear();
    m_groups.clear();
    resetGroupCreationLocked();
    // What is skipped here was told once, by the start's clearInterruptedWrites.
    for (const FolderEntry& groupEntry : listFolder(photosPath())) {
        // A stray file or a link is no run: as a group it would stand as an empty folder before the real ones, or
        // list and write files elsewhere as the store's. The next group never takes its name.
        if (!groupEntry.number || !groupEntry.isDirectory)
            continue;
        GroupPtr group = addGroupWithIDLocked(*groupEntry.number);
        fs::path groupFolder = photosPath() / groupEntry.name;
        for (const FolderEntry& photoEntry : listFolder(groupFolder)) {
            if (!photoEntry.number)
                continue;
            group->m_lastPhotoIden = std::max(group->m_lastPhotoIden, *photoEntry.number);
            if (photoEntry.isDirectory && holdsPhotoFile(groupFolder / photoEntry.name))
                addPhotoWithIDLocked(*photoEntry.number, group);
        }
    }
}

void PhotoManager::clearInterruptedWrites()
{
    std::lock_guard lock(m_mutex);
    finishErasing(photosPath());
    for (const FolderEntry& groupEntry : listFolder(photosPath())) {
        if (!groupEntry.number) {
            zlog::warning("photo store leaves alone ", (photosPath() / groupEntry.name).string(),
                          ": not a name it gives a run's folder");
            continue;
        }
        if (!groupEntry.isDirectory) {
            zlog::warning("photo store skips ", (photosPath() / groupEntry.name).string(), ": ", notAFolder(groupEntry),
                          "run's folder should be");
            continue;
        }
        const fs::path groupFolder = photosPath() / groupEntry.name;
        finishErasing(groupFolder);
        for (const FolderEntry& photoEntry : listFolder(groupFolder)) {
            const fs::path folder = groupFolder / photoEntry.name;
            if (!photoEntry.number) {
                zlog::warning("photo store leaves alone ", folder.string(), ": not a name it gives a photo's folder");
                continue;
            }
            if (!photoEntry.isDirectory) {
                zlog::warning("photo store skips ", folder.string(), ": ", notAFolder(photoEntry),
                              "photo's folder should be");
                continue;
            }
            const std::vector<FolderEntry> files = listFolder(folder, true);
            // A link the folder holds (in the photo's place, say) is none of the store's: never followed nor removed.
            std::optional<std::string> link;
            for (const FolderEntry& file : files)
                if (file.isLink)
                    link = file.name;
            const auto temporaries = std::count_if(files.begin(), files.end(), [](const FolderEntry& file) {
                return !file.isDirectory && !file.isLink && files::isTemporaryName(file.name);
            });
            // A temporary file left once those of ended writers are gone is one a live writer holds (a second copy of
            // the application on a home whose lock cannot be had, say): the photo is being written, and its folder is
            // the writer's.
            bool writeUnderWay = false;
            if (temporaries > 0) {
                const std::vector<std::string> removed = interruptedwrites::clearFolder(folder);
                for (const std::string& name : removed)
                    zlog::warning("photo store removed an unfinished write ", (folder / name).string());
                writeUnderWay = size_t(temporaries) > removed.size();
            }
            if (writeUnderWay) {
                zlog::warning("photo store leaves ", folder.string(), " as it is: its photo is being written");
                continue;
            }
            if (holdsPhotoFile(folder)) {
                warnOfUnreadableMetadata(folder);
                if (std::none_of(files.begin(), files.end(),
                                 [](const FolderEntry& file) { return file.name == photofiles::kRaw; }))
                    restoreRawName(folder);
                continue;
            }
            if (link) {
                zlog::warning("photo store leaves ", folder.string(),
                              ", whose photo was never written whole, as it is: ", (folder / *link).string(),
                              " is a symbolic link it did not make, neither followed nor removed");
                continue;
            }
            if (auto removed = files::removeTreeWithin(folder, photosPath()); !removed)
                zlog::error("photo store cannot remove a photo that was never written whole: ",
                            removed.error().message);
            else
                zlog::warning("photo store removed ", folder.string(), ": its photo was never written whole");
        }
    }
}

namespace {

// Whether the records `given` (copies included) name every photo `group` holds, and it holds one.
bool givesEveryPhoto(const PhotoGroup& group, const std::vector<std::shared_ptr<PhotoItem>>& given)
{
    std::vector<int> named;
    for (const std::shared_ptr<PhotoItem>& item : given)
        if (item)
            named.push_back(item->iden());
    std::sort(named.begin(), named.end());
    const std::vector<std::shared_ptr<PhotoItem>> held = group.subItems();
    return !held.empty() && std::all_of(held.begin(), held.end(), [&](const std::shared_ptr<PhotoItem>& photo) {
        return std::binary_search(named.begin(), named.end(), photo->iden());
    });
}

bool sameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    return a.size() == b.size() && (a.data() == b.data() || std::equal(a.begin(), a.end(), b.begin()));
}

}

Result<PhotoManager::ItemPtr> PhotoManager::addPhoto(std::span<const uint8_t> photo, const plist::Dict& metadata,
                                                     std::span<const uint8_t> rawPhoto, const fs::path& livePhotoURL,
                                                     bool isPortraitPhoto, const GroupPtr& toGroup)
{
    std::lock_guard lock(m_mutex);
    return addLocked(toGroup, metadata, [&](const fs::path& folder) -> Result<void> {
        // The companions that are the photo's own bytes (a RAW shot's DNG, a portrait's marker) go in before the
        // photo, which is what makes the folder a photo: a process killed in between leaves no photo without them.
        // The first name written holds the bytes, each other name is a second name of it, taking no space again.
        fs::path holding;
        auto place = [&](const char* name) -> Result<void> {
            Result<void> placed = holding.empty() ? files::writeAtomicallyUnflushed(folder / name, photo)
                                                  : files::placeSecondName(holding, folder / name, photo);
            if (placed && holding.empty())
                holding = folder / name;
            return placed;
        };
        // The photo itself is kept when a companion cannot be: each loss is logged.
        if (!rawPhoto.empty()) {
            if (auto written = sameBytes(rawPhoto, photo)
                    ? place(photofiles::kRaw)
                    : files::writeAtomicallyUnflushed(folder / photofiles::kRaw, rawPhoto);
                !written)
                zlog::error("photo store lost a RAW file: ", written.error().message);
        }
        if (isPortraitPhoto) {
            if (auto written = place(photofiles::kPortrait); !written)
                zlog::error("photo store lost a portrait marker: ", written.error().message);
        }
        if (auto written = place(photofiles::kPhoto); !written)
            return written.error();
        if (!livePhotoURL.empty()) {
            if (Result<void> moved = beneath::rename(livePhotoURL, folder / photofiles::kLive, beneath::Replace::No);
                !moved)
                zlog::error("photo store cannot move in ", livePhotoURL.string(), ": ", moved.error().message);
        }
        return {};
    });
}

Result<PhotoManager::ItemPtr> PhotoManager::movePhotoFromPath(const fs::path& path, const plist::Dict& metadata,
                                                              const GroupPtr& toGroup)
{
    // Moved as the file opened here, never through a link nor as one: what a link points to, or a link itself,
    // would count as a photo of the store while being none of its files.
    Result<files::FileDescriptor> opened = files::openWithoutFollowing(AT_FDCWD, path);
    if (!opened) {
        if (opened.error().code == ELOOP)
            return makeError(path.string() + " is a symbolic link, not a photo file", ELOOP);
        return makeError("no photo file at " + path.string() + ": " + opened.error().message, opened.error().code);
    }
    struct stat status;
    if (::fstat(opened->get(), &status) != 0 || !S_ISREG(status.st_mode))
        return makeError(path.string() + " is not a photo file", EINVAL);
    // Another volume's file would be copied through memory: one larger than any photo is none.
    if (uint64_t(status.st_size) > largestPhotoBytes)
        return makeError(path.string() + " is larger than any photo", EFBIG);
    std::lock_guard lock(m_mutex);
    return addLocked(toGroup, metadata, [&](const fs::path& folder) -> Result<void> {
        return files::moveOpenedFile(AT_FDCWD, path, *opened, folder / photofiles::kPhoto);
    });
}

Result<PhotoManager::ItemPtr> PhotoManager::addLocked(const GroupPtr& toGroup, const plist::Dict& metadata,
                                                      const PhotoWriter& writePhoto)
{
    GroupPtr group = toGroup;
    if (group) {
        if (!holdsGroupLocked(group))
            return makeError("the group is no longer in the photo store");
    } else {
        if (m_addGroupFlag) {
            if (auto opened = openGroupLocked(); !opened)
                return opened.error();
        }
        group = m_lastAddedGroup;
        if (!group || !holdsGroupLocked(group))
            return makeError("no group of the photo store is open for adding photos");
    }

    // The next number whose folder is new: a number never reaches a folder that is already there.
    fs::path groupFolder = group->folderPath();
    if (Result<void> made = beneath::makeFolders(groupFolder); !made)
        return makeError("cannot make the group folder " + groupFolder.string() + ": " + made.error().message,
                         made.error().code);
    int iden = 0;
    fs::path folder;
    for (;;) {
        if (group->m_lastPhotoIden == INT_MAX)
            return makeError("no photo number left in group " + groupFolder.string());
        iden = ++group->m_lastPhotoIden;
        folder = groupFolder / photofiles::folderName(iden);
        Result<void> made = beneath::makeFolder(folder);
        if (made)
            break;
        // A folder (or a link, never followed) under the number takes it; a file in its place fails the photo.
        const Result<struct stat> there = beneath::status(folder);
        if (made.error().code != EEXIST || !there || !(S_ISDIR(there->st_mode) || S_ISLNK(there->st_mode)))
            return makeError("cannot make the photo folder " + folder.string() + ": " + made.error().message,
                             made.error().code);
    }

    auto fail = [&](Error why) -> Error {
        if (auto removed = files::removeTreeWithin(folder, photosPath()); !removed)
            zlog::error("photo store cannot remove a partial photo: ", removed.error().message);
        return why;
    };
    // The metadata goes first, so that a photo moved in is never removed again with a failed folder. "p.im",
    // put in place whole, is what makes the folder a photo: until then no load lists it, so the metadata needs
    // no temporary file of its own.
    auto metadataBytes = plist::serialize(plist::Value(metadata), plist::Format::Xml);
    if (!metadataBytes)
        return fail(makeError("photo metadata cannot be written: " + metadataBytes.error().message));
    if (auto written = files::writeNewFile(folder / photofiles::kMetadata, *metadataBytes); !written)
        return fail(written.error());
    if (auto written = writePhoto(folder); !written)
        return fail(written.error());
    return addPhotoWithIDLocked(iden, group);
}

Result<PhotoManager::ItemPtr>
PhotoManager::addPhotoPutInPlaceBy(const std::function<Result<void>(const fs::path& photoFile)>& putPhoto,
                                   const plist::Dict& metadata, const GroupPtr& toGroup)
{
    std::lock_guard lock(m_mutex);
    return addLocked(toGroup, metadata, [&](const fs::path& folder) { return putPhoto(folder / photofiles::kPhoto); });
}

Result<PhotoManager::GroupPtr> PhotoManager::openGroup()
{
    std::lock_guard lock(m_mutex);
    return makeGroupLocked();
}

Result<void> PhotoManager::openGroupLocked()
{
    auto group = makeGroupLocked();
    if (!group)
        return group.error();
    m_addGroupFlag = false;
    m_lastAddedGroup = *group;
    return {};
}

// One more than the largest number among the runs' folders, so a removed highest number is used again; a number
// whose name is taken (an empty folder, a file, a link) is passed over. With no number above the largest left, the
// lowest free one serves: a run that sorts first is better than no run.
Result<PhotoManager::GroupPtr> PhotoManager::makeGroupLocked()
{
    const std::vector<FolderEntry> entries = listFolder(photosPath());
    int number = 0;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->number && holdsARun(photosPath(), *entry)) {
            number = *entry->number;
            break;
        }
    }
    (void)beneath::makeOwnFolder(photosPath());   // a root removed meanwhile is made again; a failure shows below
    bool fromTheLowest = false;
    for (;;) {
        if (number == INT_MAX) {
            if (std::exchange(fromTheLowest, true))
                return makeError("no group number left in " + photosPath().string());
            // The entries are in number order: the first number none of them takes.
            number = 0;
            for (const FolderEntry& entry : entries) {
                if (!entry.number || *entry.number > number + 1)
                    break;
                number = *entry.number;
            }
            zlog::warning("photo store has no run number left above the highest: the run takes the free number ",
                          int64_t(number) + 1);
            if (number == INT_MAX)
                return makeError("no group number left in " + photosPath().string());
        }
        ++number;
        const fs::path folder = photosPath() / photofiles::folderName(number);
        Result<void> made = beneath::makeFolder(folder);
        if (made)
            break;
        if (made.error().code != EEXIST)
            return makeError("cannot make the group folder " + folder.string() + ": " + made.error().message,
                             made.error().code);
    }
    return addGroupWithIDLocked(number);
}

PhotoManager::ItemPtr PhotoManager::addPhotoWithID(int iden, const GroupPtr& group)
{
    std::lock_guard lock(m_mutex);
    return addPhotoWithIDLocked(iden, group);
}

PhotoManager::ItemPtr PhotoManager::addPhotoWithIDLocked(int iden, const GroupPtr& group)
{
    auto item = std::make_shared<PhotoItem>();
    item->setIden(iden);
    item->setGroup(group);
    if (group) {
        std::lock_guard groupLock(group->m_mutex);
        group->m_subItems.push_back(item);
    }
    m_allPhotos.push_back(item);
    m_photoCount = m_allPhotos.size();
    // A screen showing one group never lists another group's photos, whatever is added meanwhile.
    if (m_allGroupsChosen || (group && group == m_chosenGroup))
        m_loadedPhotos.push_back(item);
    return item;
}

PhotoManager::GroupPtr PhotoManager::addGroupWithID(int iden)
{
    std::lock_guard lock(m_mutex);
    return addGroupWithIDLocked(iden);
}

PhotoManager::GroupPtr PhotoManager::addGroupWithIDLocked(int iden)
{
    auto group = std::make_shared<PhotoGroup>(iden);
    group->m_store = m_settings;
    m_groups.push_back(group);
    return group;
}

Result<void> PhotoManager::createNewGroupIfNeeded()
{
    std::lock_guard lock(m_mutex);
    return m_addGroupFlag ? openGroupLocked() : Result<void>();
}

void PhotoManager::resetGroupCreation()
{
    std::lock_guard lock(m_mutex);
    resetGroupCreationLocked();
}

void PhotoManager::resetGroupCreationLocked()
{
    m_addGroupFlag = true;
    chooseGroupLocked(true, nullptr);
}

bool PhotoManager::addGroupFlag() const
{
    std::lock_guard lock(m_mutex);
    return m_addGroupFlag;
}

void PhotoManager::setAddGroupFlag(bool flag)
{
    std::lock_guard lock(m_mutex);
    m_addGroupFlag = flag;
}

int PhotoManager::currentGroupIndex() const
{
    std::lock_guard lock(m_mutex);
    if (m_allGroupsChosen)
        return -1;
    return int(std::find(m_groups.begin(), m_groups.end(), m_chosenGroup) - m_groups.begin());
}

void PhotoManager::setCurrentGroupIndex(int index)
{
    std::lock_guard lock(m_mutex);
    const bool held = index >= 0 && size_t(index) < m_groups.size();
    chooseGroupLocked(index == -1, held ? m_groups[size_t(index)] : nullptr);
}

void PhotoManager::chooseGroupLocked(bool allGroups, GroupPtr group)
{
    m_allGroupsChosen = allGroups;
    m_chosenGroup = std::move(group);
    m_loadedPhotos.clear();
    for (const GroupPtr& listed : m_groups) {
        if (!allGroups && listed != m_chosenGroup)
            continue;
        std::lock_guard groupLock(listed->m_mutex);
        m_loadedPhotos.insert(m_loadedPhotos.end(), listed->m_subItems.begin(), listed->m_subItems.end());
    }
}

Result<void> PhotoManager::removePhoto(const ItemPtr& item)
{
    std::lock_guard lock(m_mutex);
    return removePhotoLocked(item);
}

Result<void> PhotoManager::removePhotos(const std::vector<ItemPtr>& items)
{
    std::lock_guard lock(m_mutex);
    // The records given, by group, in the order their groups first come.
    std::vector<std::pair<GroupPtr, std::vector<ItemPtr>>> byGroup;
    for (const ItemPtr& item : items) {
        GroupPtr group = item ? item->group() : nullptr;
        auto found =
            std::find_if(byGroup.begin(), byGroup.end(), [&](const auto& entry) { return entry.first == group; });
        if (found == byGroup.end())
            found = byGroup.insert(byGroup.end(), {group, {}});
        found->second.push_back(item);
    }
    Result<void> outcome;
    auto note = [&](Result<void> removed) {
        if (!removed)
            outcome = std::move(removed);
    };
    for (const auto& [group, given] : byGroup) {
        // A group given whole goes as one folder, in one step: a kill leaves it whole or gone.
        if (group && holdsGroupLocked(group) && givesEveryPhoto(*group, given)) {
            note(removeGroupLocked(group));
            continue;
        }
        for (const ItemPtr& item : given)
            note(removePhotoLocked(item));
    }
    return outcome;
}

Result<void> PhotoManager::removePhotoAtIndex(size_t index)
{
    std::lock_guard lock(m_mutex);
    if (index >= m_loadedPhotos.size())
        return makeError("no photo at index " + std::to_string(index));
    return removePhotoLocked(m_loadedPhotos[index]);
}

Result<void> PhotoManager::removePhotoLocked(const ItemPtr& given)
{
    GroupPtr group = given ? given->group() : nullptr;
    if (!group || !holdsGroupLocked(group))
        return makeError("the photo is no longer in the photo store");
    // The store's own record of that number, since callers may hold a record from another list.
    ItemPtr item;
    bool last = false;
    {
        std::lock_guard groupLock(group->m_mutex);
        auto it = std::find_if(group->m_subItems.begin(), group->m_subItems.end(),
                               [&](const ItemPtr& candidate) { return candidate->iden() == given->iden(); });
        if (it == group->m_subItems.end())
            return makeError("the photo is no longer in the photo store");
        item = *it;
        last = group->m_subItems.size() == 1;
    }
    // The run's last photo goes with its folder, in one step: a kill leaves no empty run behind.
    if (last)
        return removeGroupLocked(group);
    fs::path folder = group->folderPath() / photofiles::folderName(item->iden());
    if (auto removed = beneath::erase(folder); !removed)
        return removed;
    std::erase(m_allPhotos, item);
    m_photoCount = m_allPhotos.size();
    std::erase(m_loadedPhotos, item);
    std::lock_guard groupLock(group->m_mutex);
    std::erase(group->m_subItems, item);
    return {};
}

Result<void> PhotoManager::removeGroup(const GroupPtr& group)
{
    std::lock_guard lock(m_mutex);
    return removeGroupLocked(group);
}

Result<void> PhotoManager::removeGroupAtIndex(size_t index)
{
    std::lock_guard lock(m_mutex);
    if (index >= m_groups.size())
        return makeError("no group at index " + std::to_string(index));
    return removeGroupLocked(m_groups[index]);
}

Result<void> PhotoManager::removeGroupLocked(const GroupPtr& group)
{
    if (!group || !holdsGroupLocked(group))
        return makeError("the group is no longer in the photo store");
    if (auto removed = beneath::erase(group->folderPath()); !removed)
        return removed;
    auto inGroup = [&](const ItemPtr& item) { return item->group() == group; };
    std::erase_if(m_allPhotos, inGroup);
    m_photoCount = m_allPhotos.size();
    std::erase_if(m_loadedPhotos, inGroup);
    std::erase(m_groups, group);
    // The next photo opens a new group. A screen that showed this group shows none now: never every group's photos,
    // which it would then act on as its own.
    m_addGroupFlag = true;
    return {};
}

Result<void> PhotoManager::removeAll()
{
    std::lock_guard lock(m_mutex);
    // Run by run, each all or nothing. What the store never named (a person's file beside the runs) is not its to
    // remove, and stays as every load leaves it: alone.
    Result<void> removed;
    for (const FolderEntry& entry : listFolder(photosPath())) {
        if (!entry.number || !entry.isDirectory)
            continue;
        if (Result<void> erased = beneath::erase(photosPath() / entry.name); !erased)
            removed = erased;
    }
    if (Result<void> made = beneath::makeOwnFolder(photosPath()); removed && !made)
        removed = made;
    // What could not be removed stays listed.
    reloadLocked();
    return removed;
}

bool PhotoManager::holdsGroupLocked(const GroupPtr& group) const
{
    return std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
}

PhotoManager::ItemPtr PhotoManager::loadedPhotoAt(size_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_loadedPhotos.size() ? m_loadedPhotos[index] : nullptr;
}

Image PhotoManager::photoThumbAtIndex(size_t index, bool createMissing) const
{
    auto item = loadedPhotoAt(index);
    return item ? item->photoThumbCreateMissing(createMissing) : Image();
}

Image PhotoManager::photoScreenAtIndex(size_t index, bool createMissing) const
{
    auto item = loadedPhotoAt(index);
    return item ? item->photoScreenCreateMissing(createMissing) : Image();
}

Image PhotoManager::photoFullAtIndex(size_t index) const
{
    auto item = loadedPhotoAt(index);
    return item ? item->photoFull() : Image();
}

std::optional<plist::Data> PhotoManager::photoFullDataAtIndex(size_t index) const
{
    auto item = loadedPhotoAt(index);
    return item ? item->photoFullData() : std::nullopt;
}

std::optional<plist::Dict> PhotoManager::photoMetadataAtIndex(size_t index) const
{
    auto item = loadedPhotoAt(index);
    return item ? item->photoMetadata() : std::nullopt;
}

std::vector<PhotoManager::ItemPtr> PhotoManager::allPhotos() const
{
    std::lock_guard lock(m_mutex);
    return m_allPhotos;
}

std::vector<PhotoManager::ItemPtr> PhotoManager::loadedPhotos() const
{
    std::lock_guard lock(m_mutex);
    return m_loadedPhotos;
}

std::vector<PhotoManager::GroupPtr> PhotoManager::groups() const
{
    std::lock_guard lock(m_mutex);
    return m_groups;
}
