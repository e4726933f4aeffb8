#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/Asset.h"

// The index the library keeps beside its own of what each asset is asked for by (its identifier, and what its
// application made it from), so that "does the library hold it?" costs a few small reads whatever the library holds:
// ".library-sources" in the library's folder, a table of slots addressed by a hash of what is asked, each naming the
// first file of an asset (its number and extension). Whoever asks checks that file (there, and carrying that
// asset's own record when it carries one: AssetFileTag.h), so that an asset whose file was taken out of the folder is
// not held, and a slot that two keys share answers for its own key alone.
//
// The table is a cache of the index, made from its records, and answers only where it can vouch for its answer:
// - its header notes what it covers, as the library's last own step left it: the index and additions (each file's
//   identity, size and the time of its last change of any kind) and the folder's own last change. That time is the
//   system's own (a write, a rename in the folder, a file's times set back, all set it to the present), so a folder
//   put back from a copy with its times kept, files put in or taken out, additions appended by a writer that kept
//   no table, or a table lost, are each known at once;
// - its header also notes the number of its keys and their sum, and has a check of its own (a header cut short);
// - each slot has a check of what it holds and of its place, an empty one too, so that a slot or a block of them
//   zeroed, scrambled or copied from another place is known as the question reads it.
// A table that cannot vouch is made again from the index's records as they are read whole (which also records the
// numbered files the index does not list), under the library's lock, and passed by meanwhile (the library is read
// whole to answer); made again, it is checked whole first: it stands only when each slot is whole and its keys are
// the records' own. The library's writers add each change's keys to it, under the lock, once the change is in the
// additions: slots are written into empty places, flushed, and then the header. A table made again is written whole,
// atomically; one that is not this library's (another file, a folder, a link in its place) is set aside.
namespace photos::sourceindex {

inline constexpr char kFileName[] = ".library-sources";

// What an asset is asked for by.
struct Key {
    enum class Kind : uint8_t {
        Source = 1,                    // what its application made it from (Asset::source)
        Identifier = 2,                // its identifier
        IdentifierWithoutSource = 3,   // the identifier of an asset handed over without a source
    };
    Kind kind;
    std::string text;
};

// The keys an asset is found by: its identifier, and its source (or its identifier as one without a source); none
// when its first file is not named as the library names its files.
std::vector<Key> keysOf(const Asset& asset);

// Whether `asset` is one that `key` asks for.
bool answers(const Key& key, const Asset& asset);

// The index, its additions and the folder as they are now, as a table notes what it covers. Times are nanoseconds
// since 1970; a file's or folder's "changed" is the time of its last change of any kind (st_ctime), which nobody sets
// back.
struct Stamp {
    uint64_t indexInode = 0, indexSize = 0;
    int64_t indexModified = 0, indexChanged = 0;
    uint64_t additionsInode = 0, additionsSize = 0;
    int64_t additionsChanged = 0;
    int64_t folderChanged = 0;
    bool operator==(const Stamp&) const = default;
};
Stamp stampOf(const std::filesystem::path& folder);

// What a question needs the table to cover: the folder as the library last left it, or, while another writer's
// change is under way, its records alone (the index and additions: the change's journal and files are entries it
// makes in the folder, and its assets are in the library once their records are).
enum class Covering { Folder, Records };

// The table covers the index, its additions and the folder as they are now.
bool covers(const std::filesystem::path& folder);

// The names of the files the table gives for `key`, in the folder; nullopt when the table cannot vouch for them: it
// does not cover what `covering` asks as it is now, cannot be read, or a slot it reads is damaged.
std::optional<std::vector<std::string>> filesFor(const std::filesystem::path& folder, const Key& key,
                                                 Covering covering = Covering::Folder);

// Under the library's lock, once the assets `added` are in the index's additions, the table having covered the index
// before: their keys go into it, which then covers the index and additions as they are now. A table that cannot take
// them is left as it is, to be made again.
void add(const std::filesystem::path& folder, const std::vector<Asset>& added);

class Slots;

// The keys of the assets the index's records describe, each with its asset's first file, gathered an asset at a time
// as the records are read: the table they make, in memory.
class RecordedKeys {
public:
    // With room for the keys of `expectedAssets` made at once (more are taken all the same).
    explicit RecordedKeys(size_t expectedAssets);
    ~RecordedKeys();
    RecordedKeys(const RecordedKeys&) = delete;
    RecordedKeys& operator=(const RecordedKeys&) = delete;

    // Its keys (keysOf): none for an asset whose first file is not named as the library names its files.
    void add(const Asset& asset);

private:
    friend void cover(const std::filesystem::path& folder, RecordedKeys& recorded);
    std::unique_ptr<Slots> m_slots;
    uint64_t m_keys = 0;   // added, those past the most a table takes included
};

// Under the lock, with the keys of the assets the index's records (its additions' included) describe, as read whole:
// from now on the table covers them, made again from them unless it holds them already, each slot whole, with room
// for more.
void cover(const std::filesystem::path& folder, RecordedKeys& recorded);

// Under the lock, once the library's own steps that leave its records as they were at `before` are done (the index
// written again with its additions folded in, the journal removed, the folder marked seen): a table that covered
// `before` covers what is there now.
void carryOver(const std::filesystem::path& folder, const Stamp& before);

}
