#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/photos/Asset.h"

// The library's index: a property list in its folder, {"version": 1, "assets": [record, ...]}, one record per
// asset: "localIdentifier", "mediaType" ("image" or "video"), "creationDate" (seconds since 1970, a real number,
// since XML dates keep whole seconds only), "location" ("latitude", "longitude", "altitude") when known, "source"
// (text, what the application that made the asset says it made it from) when given, and "resources"
// ([{"type": "photo" | "video" | "pairedVideo", "file": "IMG_0001.JPG"}]). It is written whole in the
// binary form, which reads several times faster than the XML form earlier libraries wrote (and still read).
//
// Writing the index whole for each asset added would cost what the library holds, so the assets added since it
// was last written go to its additions beside it instead: a file of lines appended one per change, each line the
// Base64 of a binary property list {"highestNumber": n, "assets": [record, ...]} (n: the highest file number in
// use once the change is in, at most kLargestFileNumber). Its first line, written with the index, has no assets. A line
// cut short by a process killed as it appended is a change whose journal still names its files (LibraryFolder). The
// additions are folded into the index, atomically, when it is next written whole (once they have outgrown a part of it,
// or when something needs mending); a record of theirs that the index already holds (a fold killed before it started
// the additions afresh) is taken once.
namespace photos::libraryindex {

inline constexpr char kFileName[] = ".library.plist";
inline constexpr char kAdditionsFileName[] = ".library-additions";
// A record takes some 190 bytes in the binary form and 500 in the XML form: an index of a few hundred thousand
// photos, in either, stays below this. A larger file is no index this library wrote, and is taken as a damaged
// one without being read.
inline constexpr uint64_t kLargestFileBytes = uint64_t(256) << 20;
// The largest number a file of the library is named with: nine digits, all the folder's scan reads from a name.
inline constexpr int kLargestFileNumber = 999'999'999;

struct Contents {
    plist::Array records;    // as stored (the index's, then its additions'), records this version cannot read included
    std::string damage;      // why the index could not be read as one; empty when it could (or is absent)
    plist::Array readable;   // when damaged: the records still whole in it (a cut XML index keeps those before the
                             // cut), then its additions'
    std::string additionsDamage;     // why the additions are set aside: they could not be read at all (too large to
                                     // be any written here), or a file elsewhere shares them (read all the same)
    size_t damagedLines = 0;         // lines of the additions that do not read (a change cut short, or damage)
    size_t repeatedRecords = 0;      // records of the additions that the index holds already (a fold cut short)
    bool additionsStarted = false;   // the additions are there and read, so that changes may be appended to them
};

// The index with its additions; an absent index is an empty one; a file that cannot be read at all is an error.
Result<Contents> read(const std::filesystem::path& folder);
// For a read whole that finds nothing to mend (its index of sources lost, or made by an earlier version): the records
// read() gives, each handed to `each` as it is read, in read()'s order; an index in the binary form is read a record
// at a time, so that a large library costs the memory of one record, not of all (some 150 MB at 100,000 photos).
// False when read() would find something to mend, or more than this can do: an index absent or not in the binary
// form, additions not started, damaged, with a line that does not read or a record named before it, or outgrown;
// records may have been handed before. An error for a file that cannot be read at all.
Result<bool> forEachRecordIfWhole(const std::filesystem::path& folder,
                                  const std::function<void(const plist::Value& record)>& each);
// Replaces the index atomically with `records` (its additions' included), then starts the additions afresh
// noting `highestNumber` (none: they are removed, and the next writer reads the index whole).
Result<void> write(const std::filesystem::path& folder, const plist::Array& records,
                   std::optional<int> highestNumber = std::nullopt);
// Appends a change's records to the additions, flushed to the disk: the change is in once this returns. The
// additions must have been started.
Result<void> append(const std::filesystem::path& folder, const plist::Array& records, int highestNumber);
// Notes that nothing else has changed the folder since the index and its additions were last looked at or
// written: the additions' time is set after the folder's and no later than any change made to the folder from now
// on, even within the same tick of the file system's clock (which may take waiting out that tick, some
// milliseconds).
void markFolderSeen(const std::filesystem::path& folder);
// Nothing but this library's writers has changed the folder since markFolderSeen: no file added, removed or renamed
// by anyone else, and no change cut short. Costs a few looks at the folder, whatever it holds. Told by the files'
// times of modification, which a person may set back (a folder put back from a copy with its times kept looks
// unchanged here): LibraryFolder asks the index of sources as well, whose note rests on times nobody sets back.
bool unchangedSinceSeen(const std::filesystem::path& folder);
// The highest file number the additions note, read from their last lines without reading the index: only while the
// folder is unchanged since seen (above) and the number is one this library could have written; nullopt otherwise,
// and the caller reads the index whole.
std::optional<int> highestNumberIfUnchanged(const std::filesystem::path& folder);
// The additions hold a good part of what the index holds: they are folded into it, so that a fold's cost, spread
// over the changes appended since the last, stays that of a few records each, and a start reads little beside it.
bool additionsOutgrown(const std::filesystem::path& folder);

// The library names its files as a camera does: "IMG_", the number in four digits or more, a dot and a format's
// extension ("JPG", "HEIC", "DNG", "MOV", "MP4").
inline constexpr char kFileNamePrefix[] = "IMG_";
// The number of "IMG_<digits>.<extension>" (any case, at most nine digits); nullopt for any other name.
std::optional<int> numberOfFileName(const std::string& name);
std::string fileName(int number, const std::string& extension);
// A name as the library gives its files (above). Only a file so named can be one a change of the library put in place.
bool isLibraryFileName(const std::string& name);
// A movie's name: its extension "MOV" or "MP4", in any case.
bool isMovieFileName(const std::string& name);

// A new asset's identifier, in the platform's form: "<UUID>/L0/001".
std::string newLocalIdentifier();

plist::Value recordOf(const Asset& asset);

// Records that are not ones, counted by why, to be told once (tell) in place of a line for each.
class SkippedRecords {
public:
    void add(const std::string& why) { ++m_counts[why]; }
    // One line for each kind of record skipped, with its count; a kind told already by this process for this folder
    // with the same count is not told again, so that a library read again and again says it once.
    void tell(const std::filesystem::path& folder) const;

private:
    std::map<std::string, size_t> m_counts;
};

// The asset a record describes, its files in `folder`; nullopt for a record that is not one (its file names must
// be plain names, so that no record reaches outside the folder), counted in `skipped` when given.
std::optional<Asset> assetOf(const plist::Value& record, const std::filesystem::path& folder,
                             SkippedRecords* skipped = nullptr);

}
