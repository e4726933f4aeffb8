// The photo library's folder as the next writer finds it after a change cut short (the input is the folder's
// entries, CraftedTree.h: the change journal ".library-change.plist", the index and its additions, numbered files
// and anything else, the index of sources among them), finished by a start (LibraryFolder::recover) and listed. Nothing
// outside the home is opened or changed and no named pipe holds it; a start removes only files the journal names,
// temporary files a write cut short left and the journal itself, never a file a readable index records, and changes no
// other entry; a second start removes nothing more; the listing names only files of the folder's own.
#include "ApplicationFolders.h"
#include "CraftedTree.h"
#include "platform/foundation/FileUtil.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/SourceIndex.h"

#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace index = photos::libraryindex;
namespace sources = photos::sourceindex;
using fuzzsupport::Entry;
using fuzzsupport::EntryKind;

namespace {

constexpr char kJournal[] = ".library-change.plist";
constexpr char kLock[] = ".library.lock";

// The text of the journal as a reader that follows links within the folder would take it: the file's, or that of
// the file a chain of links names; everything written in the folder when the chain cannot be told.
std::string journalText(const std::vector<Entry>& made)
{
    std::map<fs::path, const Entry*> byPath;
    for (const Entry& entry : made)
        byPath[entry.path] = &entry;
    fs::path at = kJournal;
    for (int hop = 0; hop < 8; ++hop) {
        const auto found = byPath.find(at);
        if (found == byPath.end())
            return {};
        if (found->second->kind == EntryKind::File)
            return found->second->content;
        if (found->second->kind != EntryKind::Link)
            return {};
        at = fs::path(found->second->content).lexically_normal();
    }
    std::string all;
    for (const Entry& entry : made)
        if (entry.kind == EntryKind::File)
            all += entry.content;
    return all;
}

// The files the records of an index that reads whole name; none for any other.
std::set<std::string> indexedFiles(const fs::path& folder)
{
    std::set<std::string> files;
    auto contents = index::read(folder);
    if (!contents || !contents->damage.empty() || !contents->additionsDamage.empty())
        return files;
    for (const plist::Value& record : contents->records)
        if (auto resources = record["resources"].arrayPtr())
            for (const plist::Value& resource : *resources)
                files.insert(resource["file"].stringOr(""));
    return files;
}

// What a start may remove or change: the journal, the lock, the index, its additions and the index of sources made
// from them (with what a folder in their place holds, moved aside), a temporary file of a write cut short, and a file
// the journal names.
bool mayChange(const Entry& entry, const std::string& journal, const std::set<std::string>& indexed)
{
    const std::string top = entry.path.begin()->string();
    if (top == kJournal || top == kLock || top == index::kFileName || top == index::kAdditionsFileName
        || top == sources::kFileName)
        return true;
    if (entry.path.has_parent_path())
        return false;
    const bool temporary = top.find(".tmp-") != std::string::npos
        && (top.starts_with(".IMG_") || top.starts_with(std::string(".") + index::kFileName)
            || top.starts_with(std::string(".") + index::kAdditionsFileName)
            || top.starts_with(std::string(".") + sources::kFileName) || top.starts_with(std::string(".") + kJournal));
    return temporary || (!indexed.count(top) && journal.find(top) != std::string::npos);
}

void checkUnchanged(const fs::path& folder, const std::vector<Entry>& entries, const char* when)
{
    for (const Entry& entry : entries) {
        const std::string what = fuzzsupport::changed(folder, entry);
        FUZZ_CHECK(what.empty(), std::string(when) + ": " + what);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::OutsideFolder& outside = fuzzsupport::OutsideFolder::shared();
    const fs::path folder = fuzzsupport::applicationPhotoLibrary();
    const std::vector<Entry> made = fuzzsupport::buildTree(folder, fuzzsupport::readEntries({data, size}));
    const std::string journal = journalText(made);
    const std::set<std::string> indexed = indexedFiles(folder);
    std::vector<Entry> kept;
    for (const Entry& entry : made)
        if (!mayChange(entry, journal, indexed))
            kept.push_back(entry);
    outside.forget();

    photos::LibraryFolder library(folder);
    (void)library.recover();
    std::string touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "a start: " + touched);
    checkUnchanged(folder, kept, "a start");
    for (const photos::Asset& asset : library.assets())
        for (const photos::AssetResource& resource : asset.resources) {
            struct stat status {};
            FUZZ_CHECK(resource.fileURL.parent_path() == folder && ::lstat(resource.fileURL.c_str(), &status) == 0
                           && S_ISREG(status.st_mode),
                       "the listing names " + resource.fileURL.string() + ", no file of the folder's own");
        }
    touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "the listing: " + touched);

    std::vector<Entry> left;
    for (const Entry& entry : made) {
        const std::string top = entry.path.begin()->string();
        if (top != kJournal && top != kLock && top != index::kFileName && top != index::kAdditionsFileName
            && top != sources::kFileName && fuzzsupport::changed(folder, entry).empty())
            left.push_back(entry);
    }
    (void)library.recover();
    touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "a second start: " + touched);
    checkUnchanged(folder, left, "a second start");
    return 0;
}
