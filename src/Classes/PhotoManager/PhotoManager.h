#pragma once
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "src/Classes/PhotoManager/PhotoGroup.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoStoreSettings.h"

// The photo store: every shooting run as a numbered group folder of numbered photo folders under
// Library/photos. It keeps no database; its lists are rebuilt from the folders on every load.
//
// Every operation may be called from any thread: one lock guards the lists, the group-creation state, the
// numbering and the creation and removal of folders, so two photos added at once never share a number.
class PhotoManager {
public:
    using ItemPtr = std::shared_ptr<PhotoItem>;
    using GroupPtr = std::shared_ptr<PhotoGroup>;

    // The one store, under the application's Library folder, opened on first use.
    static PhotoManager& instance();
    static void destroyInstance();

    // Opens a store rooted at `root`, making the folder when it is not one; nothing is loaded yet.
    explicit PhotoManager(std::filesystem::path root);
    PhotoManager(const PhotoManager&) = delete;
    PhotoManager& operator=(const PhotoManager&) = delete;

    // Rebuilds the lists from the folders, in the order the photos were taken (by folder number). Only a folder
    // under a name the store gives ("%04i" of a number from 1) is a run's or a photo's, and never a link to one
    // elsewhere; a photo folder without a "p.im" of its own (a write cut short) is skipped, and the group creation
    // starts afresh.
    void reloadData();

    // Once at start, before anything is written: what a writer killed mid-write left behind goes. Temporary
    // files are removed, and a photo folder left without its "p.im" (its photo never arrived whole) is removed
    // with them; a folder holding its "p.im" is a whole photo and stays, and a RAW one gets back its second name
    // "raw.dng" when it lost it. What an erase cut short left is removed. Each removal is logged, and so is once
    // what a load passes over or keeps in part: a file or link where a photo's folder should be, an entry under a
    // name the store never gives (left alone with what it holds), unreadable metadata.
    void clearInterruptedWrites();

    // Stores a photo: in `toGroup` when given (a group from openGroup()), else in the current run, which a new
    // group starts when addGroupFlag() is set. An empty `rawPhoto` or `livePhotoURL` means none. When "p.im" or
    // "m.dt" cannot be written nothing is recorded, the photo's folder is removed, and the error says why.
    Result<ItemPtr> addPhoto(std::span<const uint8_t> photo, const plist::Dict& metadata,
                             std::span<const uint8_t> rawPhoto = {}, const std::filesystem::path& livePhotoURL = {},
                             bool isPortraitPhoto = false, const GroupPtr& toGroup = nullptr);
    // As addPhoto, moving the file at `path` in as "p.im"; the file stays where it was when that fails.
    Result<ItemPtr> movePhotoFromPath(const std::filesystem::path& path, const plist::Dict& metadata,
                                      const GroupPtr& toGroup = nullptr);

    // Opens a new group at once for a producer that adds a run of its own (the lock-screen import, the
    // migration), so that its photos never mix with the current run's and the current run is not split.
    Result<GroupPtr> openGroup();
    // As addPhoto, with "p.im" put in place by `putPhoto`, given the path it goes to: a file moved in takes no
    // space of its own on its disk. When it fails nothing is recorded, and what it was to put in place is not
    // the store's.
    Result<ItemPtr>
    addPhotoPutInPlaceBy(const std::function<Result<void>(const std::filesystem::path& photoFile)>& putPhoto,
                         const plist::Dict& metadata, const GroupPtr& toGroup);

    // Records only, no files: a photo appended to its group, to all the photos and, when its group is shown (or all
    // are), to the loaded photos; a group to the groups.
    ItemPtr addPhotoWithID(int iden, const GroupPtr& group);
    GroupPtr addGroupWithID(int iden);

    Result<void> createNewGroupIfNeeded();
    void resetGroupCreation();
    bool addGroupFlag() const;
    void setAddGroupFlag(bool flag);

    // The photos loadedPhotos() lists: every group's (-1), or one group's, which is kept chosen as groups before it
    // come and go, and whose removal leaves the list empty rather than showing every group's photos in its place.
    // setCurrentGroupIndex refills loadedPhotos(); an index of no group leaves it empty. currentGroupIndex answers -1
    // for all groups, else the chosen group's index in groups(), or the number of groups (an index of none) once it
    // is gone. A load (and removeAll) chooses all groups again.
    int currentGroupIndex() const;
    void setCurrentGroupIndex(int index);

    // A photo's or a run's folder is erased all or nothing, whatever moment a kill comes (beneath::erase): it is
    // renamed aside in one step, then removed; a start finishes what an erase cut short left. The last photo of a
    // run goes with the run's folder. A record that is not in the store (kept from before its group was removed or
    // the store reloaded) is refused, so it can never remove another photo's files. A folder that cannot be erased
    // keeps its record. removeAll erases every run; what the store never named in its folder stays.
    Result<void> removePhoto(const ItemPtr& item);
    // All it can, the last error if any failed. A group all of whose photos are given is erased as one folder; one
    // that holds a photo not given (added since the caller listed them) keeps it.
    Result<void> removePhotos(const std::vector<ItemPtr>& items);
    Result<void> removePhotoAtIndex(size_t index);
    Result<void> removeGroup(const GroupPtr& group);
    Result<void> removeGroupAtIndex(size_t index);
    Result<void> removeAll();

    // Through the record at `index` of loadedPhotos(); null or none past the end.
    Image photoThumbAtIndex(size_t index, bool createMissing) const;
    Image photoScreenAtIndex(size_t index, bool createMissing) const;
    Image photoFullAtIndex(size_t index) const;
    std::optional<plist::Data> photoFullDataAtIndex(size_t index) const;
    std::optional<plist::Dict> photoMetadataAtIndex(size_t index) const;

    float thumbDim() const { return m_settings->thumbDim.load(); }
    void setThumbDim(float dim) { m_settings->thumbDim.store(dim); }
    float screenDim() const { return m_settings->screenDim.load(); }
    void setScreenDim(float dim) { m_settings->screenDim.store(dim); }

    // Copies, so that readers on any thread see a consistent list.
    std::vector<ItemPtr> allPhotos() const;
    std::vector<ItemPtr> loadedPhotos() const;
    std::vector<GroupPtr> groups() const;
    // The number of all photos, as of the last whole operation; never waits for one under way (a photo being
    // written), so the main thread may ask it at every shot of a burst.
    size_t photoCount() const { return m_photoCount.load(); }
    const std::filesystem::path& photosPath() const { return m_settings->photosPath; }

private:
    // Writes the photo's own file into its new folder.
    using PhotoWriter = std::function<Result<void>(const std::filesystem::path& photoFolder)>;
    void reloadLocked();
    Result<ItemPtr> addLocked(const GroupPtr& toGroup, const plist::Dict& metadata, const PhotoWriter& writePhoto);
    Result<void> openGroupLocked();
    Result<GroupPtr> makeGroupLocked();
    ItemPtr addPhotoWithIDLocked(int iden, const GroupPtr& group);
    GroupPtr addGroupWithIDLocked(int iden);
    Result<void> removePhotoLocked(const ItemPtr& item);
    Result<void> removeGroupLocked(const GroupPtr& group);
    void resetGroupCreationLocked();
    void chooseGroupLocked(bool allGroups, GroupPtr group);
    bool holdsGroupLocked(const GroupPtr& group) const;
    ItemPtr loadedPhotoAt(size_t index) const;

    const std::shared_ptr<PhotoStoreSettings> m_settings;

    // Held for each whole operation, file work included: adds are as fast as the disk allows anyway, and a
    // reader never sees a photo whose files are half written.
    mutable std::mutex m_mutex;
    std::vector<ItemPtr> m_allPhotos;
    std::atomic<size_t> m_photoCount{0};   // m_allPhotos.size(), written under the lock
    std::vector<ItemPtr> m_loadedPhotos;
    std::vector<GroupPtr> m_groups;
    bool m_addGroupFlag = true;
    // What loadedPhotos lists: every group's, or the chosen group's (none when no group was at the index chosen).
    bool m_allGroupsChosen = true;
    GroupPtr m_chosenGroup;
    GroupPtr m_lastAddedGroup;   // the current run's group, which added photos go to while the flag is clear
};
