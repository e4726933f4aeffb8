#include "src/Classes/AppDelegate/LegacyPhotoMigration.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <optional>
#include <string>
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

std::string thumbnailName(const std::string& photoName) { return fs::path(photoName).stem().string() + "_thumb.jpg"; }

std::optional<size_t> positionOf(const std::vector<std::string>& names, const plist::Value& name)
{
    const std::string* text = name.stringPtr();
    if (!text)
        return std::nullopt;
    auto found = std::find(names.begin(), names.end(), *text);
    if (found == names.end())
        return std::nullopt;
    return size_t(found - names.begin());
}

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
        if (!settings::readBool(defaults, keys::createFoldersIsOn) && folders.size() > 1) {
            defaults.setBool(true, keys::createFoldersIsOn);
            synchronizeDefaults("Legacy photo lists", defaults);
        }
    } else {
        if (!names.empty())
            folders.push_back(plist::Dict{{startNameKey, names.front()}, {endNameKey, names.back()}});
        defaults.removeObjectForKey(keys::foldersArray);
        synchronizeDefaults("Legacy photo lists", defaults);
    }

    std::vector<bool> tried(names.size(), false);   // each name once, though overlapping folders name it twice
    std::vector<std::vector<size_t>> keptByFolder(folders.size());
    for (size_t f = 0; f < folders.size(); ++f) {
        const auto start = positionOf(names, folders[f][startNameKey]);
        const auto end = positionOf(names, folders[f][endNameKey]);
        if (!start || !end)
            continue;

        PhotoManager::GroupPtr group;
        for (size_t position = *start; position <= *end; ++position) {
            const std::string& name = names[position];
            if (tried[position])
                continue;
            tried[position] = true;
            if (!isPlainFileName(name)) {
                zlog::warning("Legacy photo \"", name, "\" not moved: not a file name of the Library folder");
                continue;
            }
            const fs::path source = libraryFolder / name;
            std::error_code error;
            if (!fs::exists(source, error)) {
                zlog::warning("Legacy photo ", name, " is gone; its name is dropped");
                continue;
            }
            if (!group) {
                Result<PhotoManager::GroupPtr> opened = store.openGroup();
                if (!opened) {
                    zlog::error("Legacy photos not moved: ", opened.error().message);
                    keptByFolder[f].push_back(position);
                    continue;
                }
                group = *opened;
            }
            const plist::Dict metadata = metadataFor(name, timestamps);
            Result<PhotoManager::ItemPtr> added =
                move ? move(source, metadata, group) : store.movePhotoFromPath(source, metadata, group);
            if (!added) {
                zlog::error("Legacy photo ", name, " not moved: ", added.error().message);
                keptByFolder[f].push_back(position);
                continue;
            }
            ++outcome.moved;
            fs::remove(libraryFolder / thumbnailName(name), error);
        }
        if (group && group->subItems().empty()) {
            if (Result<void> removed = store.removeGroup(group); !removed)
                zlog::warning("Empty group of the legacy photos left: ", removed.error().message);
        }
    }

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
    outcome.kept = int(keptNames.size());

    if (keptNames.empty()) {
        for (const char* key : {keys::imageNamesArray, keys::fullImageNamesArray, keys::imageTimestampsArray,
                                keys::foldersArrayNew, keys::foldersArray})
            defaults.removeObjectForKey(key);
    } else {
        zlog::warning(outcome.kept, " legacy photos kept in the lists for the next run");
        defaults.setObject(keptNames, keys::fullImageNamesArray);
        if (hasFolderList)
            defaults.setObject(keptFolders, keys::foldersArrayNew);
    }
    synchronizeDefaults("Legacy photo lists", defaults);
    store.reloadData();
    return outcome;
}

}
