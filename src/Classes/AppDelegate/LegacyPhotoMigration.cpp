#include "src/Classes/AppDelegate/LegacyPhotoMigration.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageFormat.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <fcntl.h>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace legacy {

namespace {

constexpr char startNameKey[] = "StartName";
constexpr char endNameKey[] = "EndName";

// A file name of the Library folder itself: nothing that could name a file elsewhere.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos
        && name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

// The file begins as a picture does (JPEG, PNG or HEIC, by its signature): the old versions kept nothing else under
// the lists' names, while the Library folder holds the application's own files (the lock-screen import's record, the
// auto-save's list), which no list may move into the store as photos.
bool beginsAsAPicture(const fs::path& file)
{
    Result<files::FileDescriptor> opened = files::openWithoutFollowing(AT_FDCWD, file);
    if (!opened)
        return false;
    uint8_t head[64];
    const ssize_t read = ::pread(opened->get(), head, sizeof head, 0);
    return read > 0 && imageFormatOfData(std::span<const uint8_t>(head, size_t(read))).has_value();
}

std::string thumbnailName(const std::string& photoName) { return fs::path(photoName).stem().string() + "_thumb.jpg"; }

// Where each name stands in the list (its first place), so that a folder's ends are found at once however long
// the lists are.
class NamePositions {
public:
    explicit NamePositions(const std::vector<std::string>& names)
    {
        m_positions.reserve(names.size());
        for (size_t position = 0; position < names.size(); ++position)
            m_positions.try_emplace(names[position], position);
    }
    std::optional<size_t> of(const plist::Value& name) const
    {
        const std::string* text = name.stringPtr();
        if (!text)
            return std::nullopt;
        auto found = m_positions.find(*text);
        return found == m_positions.end() ? std::nullopt : std::optional<size_t>(found->second);
    }

private:
    std::unordered_map<std::string_view, size_t> m_positions;   // views into the names, which outlive it
};

// The names not tried yet, each taken once: a folder's walk jumps over the runs that earlier folders took, so
// that overlapping folders, however many, cost no more than the names they hold.
class UntriedNames {
public:
    explicit UntriedNames(size_t count) : m_next(count + 1) { std::iota(m_next.begin(), m_next.end(), size_t(0)); }
    // The first untried position at or after `position`; the names' count when none is left.
    size_t from(size_t position)
    {
        size_t found = position;
        while (m_next[found] != found)
            found = m_next[found];
        while (m_next[position] != found)   // the jumps taken are shortened for the next walks
            position = std::exchange(m_next[position], found);
        return found;
    }
    void take(size_t position) { m_next[position] = position + 1; }

private:
    std::vector<size_t> m_next;   // m_next[p] == p: untried; else a position at or before the next untried one
};

// The names passed over for one reason, told in one line with their count however many there are: an old list
// may name a hundred thousand photos long gone.
class PassedOver {
public:
    explicit PassedOver(std::string why) : m_why(std::move(why)) {}
    void add(const std::string& name, const std::string& detail = {})
    {
        if (m_count++ == 0)
            m_first = detail.empty() ? name : name + ": " + detail;
    }
    void tell() const
    {
        if (m_count > 0)
            zlog::warning(m_count, m_count == 1 ? " legacy photo " : " legacy photos ", m_why, " (the first: ", m_first,
                          ")");
    }

private:
    std::string m_why;
    int m_count = 0;
    std::string m_first;
};

plist::Dict metadataFor(const std::string& photoName, const plist::Dict& timestamps)
{
    auto stamp = timestamps.find(thumbnailName(photoName));
    if (stamp == timestamps.end())
        return {};
    if (const plist::Date* date = stamp->second.datePtr())
        return {{photofiles::kMetadataTimeKey, date->secondsSince1970}};
    if (stamp->second.isNumber())
        return {{photofiles::kMetadataTimeKey, stamp->second.numberOr(0)}};
    return {};
}
}

MigrationOutcome updateDB(UserDefaults& defaults, PhotoManager& store, const fs::path& libraryFolder,
                          const PhotoMove& move)
{
    MigrationOutcome outcome;
    auto marker = defaults.objectForKey(keys::imageNamesArray);
    if (!marker || !marker->isArray()) {
        store.reloadData();
        return outcome;
    }
    outcome.hadLegacyData = true;
    zlog::info("START UPD");

    const plist::Dict timestamps = defaults.dictionaryForKey(keys::imageTimestampsArray);
    std::vector<std::string> names;
    for (const plist::Value& name : defaults.arrayForKey(keys::fullImageNamesArray))
        names.push_back(name.stringOr(""));

    const auto storedFolders = defaults.objectForKey(keys::foldersArrayNew);
    const bool hasFolderList = storedFolders && storedFolders->isArray();
    plist::Array folders;
    if (hasFolderList) {
        folders = *storedFolders->arrayPtr();
        // Written with the lists' end below: a write now would write the whole lists once more.
        if (!settings::readBool(defaults, keys::createFoldersIsOn) && folders.size() > 1)
            defaults.setBool(true, keys::createFoldersIsOn);
    } else {
        if (!names.empty())
            folders.push_back(plist::Dict{{startNameKey, names.front()}, {endNameKey, names.back()}});
        defaults.removeObjectForKey(keys::foldersArray);
    }

    const NamePositions positions(names);
    UntriedNames untried(names.size());   // each name once, though overlapping folders name it twice
    PassedOver notFileNames("not moved, their names dropped: not a file name of the Library folder");
    PassedOver gone("gone, their names dropped");
    PassedOver links("not moved, their names dropped: a symbolic link in the photo's place");
    PassedOver notFiles("not moved, their names dropped: not a file");
    PassedOver notPictures("not moved, their names dropped: not a picture");
    PassedOver failed("not moved, kept in the lists for the next run");

    // Moves the photo at `position` into `group` (opened at its first photo); false when it stays for the next run.
    auto bring = [&](size_t position, PhotoManager::GroupPtr& group) -> bool {
        untried.take(position);
        const std::string& name = names[position];
        if (!isPlainFileName(name)) {
            notFileNames.add("\"" + name + "\"");
            return true;
        }
        const fs::path source = libraryFolder / name;
        const Result<struct stat> status = beneath::status(source);
        if (!status) {
            gone.add(name);
            return true;
        }
        // The old versions wrote plain files: a link or anything else in a name's place is none of their
        // photos, and what it points to never enters the store.
        if (!S_ISREG(status->st_mode)) {
            (S_ISLNK(status->st_mode) ? links : notFiles).add(name);
            return true;
        }
        if (!beginsAsAPicture(source)) {
            notPictures.add(name);
            return true;
        }
        if (!group) {
            Result<PhotoManager::GroupPtr> opened = store.openGroup();
            if (!opened) {
                failed.add(name, opened.error().message);
                return false;
            }
            group = *opened;
        }
        const plist::Dict metadata = metadataFor(name, timestamps);
        Result<PhotoManager::ItemPtr> added =
            move ? move(source, metadata, group) : store.movePhotoFromPath(source, metadata, group);
        if (!added) {
            failed.add(name, added.error().message);
            return false;
        }
        ++outcome.moved;
        (void)beneath::remove(libraryFolder / thumbnailName(name));
        return true;
    };
    auto dropIfEmpty = [&](const PhotoManager::GroupPtr& group) {
        if (group && group->subItems().empty()) {
            if (Result<void> removed = store.removeGroup(group); !removed)
                zlog::warning("Empty group of the legacy photos left: ", removed.error().message);
        }
    };

    std::vector<std::vector<size_t>> keptByFolder(folders.size());
    for (size_t f = 0; f < folders.size(); ++f) {
        const auto start = positions.of(folders[f][startNameKey]);
        const auto end = positions.of(folders[f][endNameKey]);
        if (!start || !end)
            continue;
        PhotoManager::GroupPtr group;
        for (size_t position = untried.from(*start); position <= *end; position = untried.from(position))
            if (!bring(position, group))
                keptByFolder[f].push_back(position);
        dropIfEmpty(group);
    }
    // What no folder places (a folder naming an end before its start, or a name no list has) is never dropped:
    // those photos come in as a run of their own, after the folders'.
    std::vector<size_t> keptUnplaced;
    PhotoManager::GroupPtr unplaced;
    int unplacedCount = 0;
    for (size_t position = untried.from(0); position < names.size(); position = untried.from(position)) {
        ++unplacedCount;
        if (!bring(position, unplaced))
            keptUnplaced.push_back(position);
    }
    dropIfEmpty(unplaced);
    if (unplacedCount > 0)
        zlog::warning(unplacedCount, unplacedCount == 1 ? " legacy photo lies" : " legacy photos lie",
                      " in no folder of the old lists: they come in as a run of their own");
    for (const PassedOver* passed : {&notFileNames, &gone, &links, &notFiles, &notPictures, &failed})
        passed->tell();

    plist::Array keptNames;
    plist::Array keptFolders;
    for (size_t f = 0; f < folders.size(); ++f) {
        if (keptByFolder[f].empty())
            continue;
        for (size_t position : keptByFolder[f])
            keptNames.push_back(names[position]);
        plist::Value entry = folders[f].isDict() ? folders[f] : plist::Value(plist::Dict{});
        (*entry.dictPtr())[startNameKey] = names[keptByFolder[f].front()];
        (*entry.dictPtr())[endNameKey] = names[keptByFolder[f].back()];
        keptFolders.push_back(entry);
    }
    // The photos no folder placed stay in no folder, to come in as a run of their own again.
    for (size_t position : keptUnplaced)
        keptNames.push_back(names[position]);
    outcome.kept = int(keptNames.size());

    if (keptNames.empty()) {
        for (const char* key : {keys::imageNamesArray, keys::fullImageNamesArray, keys::imageTimestampsArray,
                                keys::foldersArrayNew, keys::foldersArray})
            defaults.removeObjectForKey(key);
    } else {
        defaults.setObject(keptNames, keys::fullImageNamesArray);
        if (hasFolderList)
            defaults.setObject(keptFolders, keys::foldersArrayNew);
    }
    synchronizeDefaults("Legacy photo lists", defaults);
    store.reloadData();
    return outcome;
}

}
