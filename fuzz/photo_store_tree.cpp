// The photo store's listing of a crafted tree under its folder (the input is the tree's entries, CraftedTree.h, below
// Library/photos): the start's clearing of what a write cut short left, the load, and a new run with a photo. Nothing
// outside the home is opened or changed and no named pipe holds it; what goes is only what a write cut short leaves (a
// hidden temporary file in a photo's folder, a photo's folder without a "p.im" file of its own) and what an erase cut
// short left (an entry under an erased name among the runs or in a run's folder, never a link), every other entry
// stays as it was; the load lists every photo whose folders are folders of the store's names holding a "p.im" file of
// its own, once and in order, and nothing else; a new run takes a name nothing held, and its photo is listed.
#include "ApplicationFolders.h"
#include "CraftedTree.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using fuzzsupport::Entry;
using fuzzsupport::EntryKind;

namespace {

// A name the store gives a folder: "%04i" of a number from 1.
std::optional<int> storeNumber(const std::string& name)
{
    if (name.size() < 4 || name.size() > 10
        || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long long value = std::stoll(name);
    if (value < 1 || value > INT_MAX || photofiles::folderName(int(value)) != name)
        return std::nullopt;
    return int(value);
}

// The tree as made: its real folders of the store's names, and the photo folders among them holding a file of
// their own as "p.im".
struct Shape {
    std::set<std::string> topNames;
    std::set<fs::path> links;
    std::set<int> groups;
    std::set<std::pair<int, int>> photoFolders, wholePhotos;

    explicit Shape(const std::vector<Entry>& made)
    {
        std::map<fs::path, EntryKind> kinds;
        for (const Entry& entry : made) {
            kinds[entry.path] = entry.kind;
            if (entry.kind == EntryKind::Link || entry.kind == EntryKind::LinkOut)
                links.insert(entry.path);
        }
        for (const Entry& entry : made) {
            std::vector<std::string> parts(entry.path.begin(), entry.path.end());
            if (parts.size() == 1)
                topNames.insert(parts[0]);
            const auto group = storeNumber(parts[0]);
            const auto top = kinds.find(parts[0]);
            if (!group || top == kinds.end() || top->second != EntryKind::Folder || entry.kind != EntryKind::Folder)
                continue;
            if (parts.size() == 1)
                groups.insert(*group);
            if (const auto photo = parts.size() == 2 ? storeNumber(parts[1]) : std::nullopt) {
                photoFolders.insert({*group, *photo});
                const auto file = kinds.find(entry.path / photofiles::kPhoto);
                if (file != kinds.end()
                    && (file->second == EntryKind::File || file->second == EntryKind::Huge
                        || file->second == EntryKind::HardLinkOut))
                    wholePhotos.insert({*group, *photo});
            }
        }
    }

    // What the start may remove: a photo's folder without its photo and all it holds, a hidden temporary file
    // directly in a photo's folder, and an entry under an erased name (not a link) among the runs or in a run's
    // folder, with all it holds.
    bool mayGo(const fs::path& path) const
    {
        std::vector<std::string> parts(path.begin(), path.end());
        if (beneath::isErasedName(parts[0]) && !links.count(parts[0]))
            return true;
        if (parts.size() >= 2 && groups.count(storeNumber(parts[0]).value_or(0)) && beneath::isErasedName(parts[1])
            && !links.count(fs::path(parts[0]) / parts[1]))
            return true;
        if (parts.size() < 2)
            return false;
        const auto group = storeNumber(parts[0]), photo = storeNumber(parts[1]);
        if (!group || !photo || !photoFolders.count({*group, *photo}))
            return false;
        if (!wholePhotos.count({*group, *photo}))
            return true;
        return parts.size() == 3 && parts[2].starts_with('.') && parts[2].find(".tmp-") != std::string::npos;
    }
};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::OutsideFolder& outside = fuzzsupport::OutsideFolder::shared();
    const fs::path root = fuzzsupport::applicationHome() / "Library" / photofiles::kPhotosFolder;
    const std::vector<Entry> made = fuzzsupport::buildTree(root, fuzzsupport::readEntries({data, size}));
    const Shape shape(made);
    outside.forget();

    PhotoManager store(root);
    store.clearInterruptedWrites();
    store.reloadData();
    std::string touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "the start and the load: " + touched);
    for (const Entry& entry : made)
        if (!shape.mayGo(entry.path)) {
            const std::string what = fuzzsupport::changed(root, entry);
            FUZZ_CHECK(what.empty(), "the start and the load: " + what);
        }

    std::vector<std::pair<int, int>> listed;
    for (const auto& photo : store.allPhotos())
        listed.emplace_back(photo->group()->iden(), photo->iden());
    const std::vector<std::pair<int, int>> whole(shape.wholePhotos.begin(), shape.wholePhotos.end());
    FUZZ_CHECK(listed == whole, "the load lists other photos than the whole ones, or out of order");
    std::set<int> groups;
    for (const auto& group : store.groups())
        groups.insert(group->iden());
    FUZZ_CHECK(groups == shape.groups, "the load lists other groups than the run folders");

    auto group = store.openGroup();
    FUZZ_CHECK(group, "no new run: " + group.error().message);
    FUZZ_CHECK(!shape.topNames.count(photofiles::folderName((*group)->iden())),
               "a new run takes the name of an entry there before");
    auto added = store.addPhoto(fuzzsupport::smallPhoto(), {}, {}, {}, false, *group);
    FUZZ_CHECK(added, "a new run's photo is not stored: " + added.error().message);
    store.reloadData();
    const auto photos = store.allPhotos();
    const bool newListed = std::any_of(photos.begin(), photos.end(), [&](const PhotoManager::ItemPtr& photo) {
        return photo->photoFullPath() == (*added)->photoFullPath();
    });
    FUZZ_CHECK(photos.size() == listed.size() + 1 && newListed, "a new run's photo is not listed with the others");
    touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "a new run: " + touched);
    return 0;
}
