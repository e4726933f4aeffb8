#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/photos/Asset.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PreparedAsset.h"
#include "platform/photos/SourceIndex.h"

namespace photos {

// The library's folder on disk. Assets are written as files named as a camera names them (IMG_0001.JPG, with
// IMG_0001.MOV beside it for a live photo), numbered on from the highest number present (once none is left above
// it, from the lowest free one) and never over an existing file, each put in place whole and carrying its asset's
// record (AssetFileTag.h); then the index records them. A change writes all its assets or,
// when any step fails, removes what it wrote and leaves the index as it was. Writers (of this or another
// process) take turns through a lock file in the folder. While a change is under way a journal in the folder
// names the assets and their files before the files are put in place, so that a change cut short (its process killed)
// is finished by the next writer: those assets are added to the index, or removed when a file of theirs is missing
// (only files named as the library names them: a journal naming any other file is none of its changes; and of
// those, only the files the change itself wrote, never one of the same name put in by hand).
// A change's records are appended to the index's additions (see LibraryIndex.h) without reading the index while
// nothing else has changed the folder since the library last looked at it (its times, and the index of sources
// covering the folder as the library left it: SourceIndex.h, which a folder put back from a copy with its times kept
// does not), and then its keys to the index of sources; otherwise, and at a start that finds the folder changed
// (recover), the index is read whole, written again with its additions folded in when they have outgrown a part of it
// or something was mended, and the index of sources brought up to date with it. An index that cannot be read is kept
// aside under another name (moved aside when it is no file, such as a folder) and made again from the records still
// whole in it and the folder's numbered files, each file of the library's own with the record it carries (its
// identifier and source kept); a file that an index that reads well does not list is recorded by the next writer, so
// that the library lists every file it holds. The folder is a person's to tidy: an asset whose file was taken out of
// it is no longer listed, though its record stays and keeps its number taken; a file of an asset renamed there (to
// any numbered name, in any case) is that asset's under its new name, as the record it carries says, and the next
// writer records it so; a copy of one with its attributes, beside the asset's own file, is a photo of its own, and
// carries its own record once recorded.
class LibraryFolder {
public:
    // Tests: asked before each file (an asset's or the index) is put in place; an error fails that step.
    using WriteCheck = std::function<Result<void>(const std::filesystem::path& destination)>;

    explicit LibraryFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    const std::filesystem::path& folder() const { return m_folder; }

    Result<std::vector<Asset>> add(std::vector<PreparedAsset> assets, const WriteCheck& check = {});
    // What a writer killed mid-change left behind: temporary files go, and its assets are finished as above. A
    // folder nothing but the library's writers changed since it last looked has nothing left behind: a few looks.
    // `holding`, when given, is told as the library's lock comes: false when another writer holds it and the
    // recovery waits for it, true once the recovery holds it.
    Result<void> recover(const std::function<void(bool holding)>& holding = {});

    // Whether the folder holds an asset that `key` asks for, as assets() lists it: asked of its index of sources, a few
    // small reads whatever it holds while nothing but the library's writers changed the folder since it last looked
    // and the index of sources vouches for its answer (SourceIndex.h); else once that is dealt with under the lock as
    // a start deals with it (the files the index does not list recorded, the index of sources made again). A change
    // another writer has under way is not waited for: the index of sources answers as it covered the index before
    // that change, or, when it cannot vouch for that, the library is read whole (and so when the file it gives is not
    // there: a person may have renamed it meanwhile). An asset whose first file a person named otherwise than the
    // library names its files is looked for among the folder's files of its number. An asset whose first file is not
    // there is not held, as assets() leaves it out.
    bool holds(const sourceindex::Key& key) const;

    // Every asset of the folder, by creation date (oldest first): what the index records whose file is there (a
    // paired movie taken out is left out of its asset, a file renamed by hand is its asset's under its new name), and
    // each other numbered file that no readable record names (nor a change under way), taken from the file as an index
    // made again takes it, with a log line naming those files.
    // Records that cannot be read are told once (libraryindex::SkippedRecords) and left out.
    std::vector<Asset> assets() const;

private:
    // Nothing but the library's writers changed the folder since it last looked, and no change is under way or cut
    // short: nothing is left to finish.
    bool seenUnchanged() const;
    // Names the asset's files with `number` or the next free one, journals them with the assets `added` before
    // it, then puts them in place, each carrying the asset's record (AssetFileTag.h). Once no number is left above
    // the highest, `numbersInUse` holds every number taken, and the lowest free ones are named.
    Result<Asset> place(PreparedAsset& prepared, int& number, std::optional<std::set<int>>& numbersInUse,
                        std::vector<std::filesystem::path>& placed, const std::vector<Asset>& added,
                        const WriteCheck& check) const;
    // Keeps the damaged file `name` of the folder (the index or its additions) under another name.
    Result<void> setAsideDamaged(const std::string& name, const std::string& damage) const;
    // Folds the index's additions into it once they have outgrown their part (libraryindex::additionsOutgrown);
    // `highest` is the highest file number in use. A fold that fails is logged and left to the next start.
    void foldLargeAdditions(int highest) const;
    void removeStaleTemporaries() const;
    // Under the lock: the index read whole once what a writer cut short left is dealt with (temporary files, a
    // damaged index set aside, a change finished), the files it does not list recorded and the index of sources
    // brought up to date with it; the highest file number in use.
    Result<int> readIndexUnderLock() const;
    // Under the lock, for a read whole that finds nothing to deal with (no change cut short, nothing damaged, every
    // numbered file of the folder's `entries` recorded), as after the index of sources was lost or made by an earlier
    // version: the index of sources made again from the records as they are read, a record at a time
    // (libraryindex::forEachRecordIfWhole), and the highest file number in use; none when something is left to deal
    // with, which readIndexUnderLock does.
    std::optional<int> coverAsRecorded(const std::vector<beneath::Entry>& entries) const;
    // Under the lock, with the index's records: adds the assets of a change cut short (see above) to them, true
    // when it did; the caller writes the index, then removes the journal.
    Result<bool> finishCutShortChange(plist::Array& records) const;
    Result<void> writeJournal(const std::vector<Asset>& assets) const;
    void removeJournal() const;
    // Under the lock, the library's last steps after a change, a read whole or a fold, which leave its records as
    // they are: the journal goes, the folder is marked seen (libraryindex::markFolderSeen), and the index of sources,
    // when it covered the index at `before`, notes the folder as these steps leave it, so that nothing else changed
    // since is told from them.
    void markSeen(const sourceindex::Stamp& before) const;

    std::filesystem::path m_folder;
};

}
