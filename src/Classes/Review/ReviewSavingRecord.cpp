/*
 * Keeps, for each stored photo, a property list mapping each saved variant to its library asset
 * identifier, in the file the photo names for kSavedToLibrary. `handed` reads the current entries,
 * sets one and rewrites the whole file as XML; `handedAs` reads the file and looks one variant up.
 * Both treat an unreadable or non-dictionary file as empty, so such a photo counts as not saved,
 * and the next `handed` replaces the file with its one entry.
 */
#include "src/Classes/Review/ReviewSavingRecord.h"

#include <cerrno>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

namespace reviewsavingrecord {

namespace {

// The entries as stored; empty when there are none or they cannot be read (logged).
plist::Dict readEntries(const std::filesystem::path& file)
{
    Result<plist::Value> value = plist::readFile(file, plist::kRecordFileBytes);
    if (!value) {
        // A missing file is the ordinary case of a photo never saved, so only other read failures
        // are logged.
        if (value.error().code != ENOENT)
            zlog::warning("the record of a photo's saves cannot be read; the photo counts as not saved: ",
                          value.error().message);
        return {};
    }
    if (!value->isDict()) {
        zlog::warning("the record of a photo's saves is not a dictionary; the photo counts as not saved: ",
                      file.string());
        return {};
    }
    return *value->dictPtr();
}

}

Result<void> handed(const PhotoItem& photo, const std::string& variant, const std::string& localIdentifier)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return makeError("the photo is in no group of the store");
    plist::Dict entries = readEntries(file);
    // An existing entry for the same variant is overwritten, so the latest asset handed over is
    // the one recorded.
    entries[variant] = localIdentifier;
    return plist::writeFile(file, std::move(entries), plist::Format::Xml);
}

std::optional<std::string> handedAs(const PhotoItem& photo, const std::string& variant)
{
    const std::filesystem::path file = photo.photoPathWithType(photofiles::kSavedToLibrary);
    if (file.empty())
        return std::nullopt;
    const plist::Dict entries = readEntries(file);
    const auto entry = entries.find(variant);
    // An entry whose value is not a string counts as no entry.
    if (entry == entries.end() || !entry->second.isString())
        return std::nullopt;
    return entry->second.stringOr("");
}

}
