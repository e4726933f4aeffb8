#pragma once
#include <cstdint>
#include <filesystem>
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
// The table is the index's, made from its records: its header notes the index and additions it covers (each file's
// identity and size), the number of its keys and their sum, so that a table that no longer covers them (the index
// written again, additions appended by a writer that kept no table, or the table lost or damaged) is known at once,
// and is made again from the index's records the next time they are read whole. The library's writers add each
// change's keys to it, under the library's lock, once the change is in the additions: slots are written into empty
// places, flushed, and then the header, whose own check tells a header cut short. A table made again is written
// whole, atomically; one that is not this library's (another file, a folder, a link in its place) is set aside.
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

// The index and additions as they are now, as a table notes what it covers.
struct Stamp {
    uint64_t indexInode = 0, indexSize = 0;
    int64_t indexModified = 0;   // nanoseconds since 1970
    uint64_t additionsInode = 0, additionsSize = 0;
    bool operator==(const Stamp&) const = default;
};
Stamp stampOf(const std::filesystem::path& folder);

// The table covers the index and its additions as they are now.
bool covers(const std::filesystem::path& folder);

// The names of the files the table gives for `key`, in the folder; nullopt when the table does not cover the index
// as it is now, or cannot be read.
std::optional<std::vector<std::string>> filesFor(const std::filesystem::path& folder, const Key& key);

// Under the library's lock, once the assets `added` are in the index's additions, the table having covered the index
// before: their keys go into it, which then covers the index and additions as they are now. A table that cannot take
// them is left as it is, to be made again.
void add(const std::filesystem::path& folder, const std::vector<Asset>& added);

// Under the lock, with the assets the index's records (its additions' included) describe, as read whole: from now on
// the table covers them, made again from them unless it holds their keys already.
void cover(const std::filesystem::path& folder, const std::vector<Asset>& recorded);

// Under the lock, once the index was written again with the records it held at `before` (its additions folded in): a
// table that covered those covers what is there now.
void carryOver(const std::filesystem::path& folder, const Stamp& before);

}
