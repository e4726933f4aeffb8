/*
 * Turns sub-session records into a keyed archive and back again. write wraps each record as an
 * object of one class, with an integer index, an integer orientation and a frame range, and
 * archives the array as the root. read unarchives the file with only that class allowed, checks
 * every entry's fields and range against the recording's frame count, and drops the whole list at
 * the first bad entry. The class and key names are shared by both directions, so a change on one
 * side makes the other refuse the file.
 */
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr const char* className = "ZTSubSessionInfo";
constexpr const char* indexKey = "Index";
constexpr const char* orientationKey = "Orientation";
constexpr const char* rangeKey = "Range";

// The class name and keys must match what read() registers with the unarchiver, or files written
// here come back refused.
ArchiveValue archived(const ZTSubSessionInfo& info)
{
    auto object = std::make_shared<ArchiveObject>();
    object->className = className;
    object->fields[indexKey] = ArchiveValue(int64_t(info.index));
    object->fields[orientationKey] = ArchiveValue(int64_t(info.orientation));
    object->fields[rangeKey] = ArchiveValue(ArchiveRange{info.location, info.length});
    return ArchiveValue(std::move(object));
}

// Accepts only an object of the record class that has all three fields with the expected types and
// a frame range inside 0 to framesCount.
Result<ZTSubSessionInfo> record(const ArchiveValue& value, int64_t framesCount)
{
    const ArchiveValue::ObjectPtr* object = value.objectPtr();
    if (!object || !*object || (*object)->className != className)
        return makeError("an entry is not a sub-session record");
    const ArchiveValue* index = (*object)->field(indexKey, ArchiveValue::Type::Integer);
    const ArchiveValue* orientation = (*object)->field(orientationKey, ArchiveValue::Type::Integer);
    const ArchiveValue* range = (*object)->field(rangeKey, ArchiveValue::Type::Range);
    if (!index || !orientation || !range)
        return makeError("a record lacks its index, orientation or range");
    const ArchiveRange frames = *range->rangePtr();
    // A negative frame count is taken as 0, and then only an empty range at location 0 passes.
    const uint64_t total = uint64_t(std::max<int64_t>(framesCount, 0));
    // The length is compared with what remains after the location instead of adding the two, so a
    // huge range cannot wrap around. With a total of 100, location 90 and length 20 fail, because
    // 20 > 10.
    if (frames.location > total || frames.length > total - frames.location)
        return makeError("a record's frames " + std::to_string(frames.location) + "+" + std::to_string(frames.length)
                         + " lie outside the recording's " + std::to_string(total));
    // The struct's field order is orientation, index, location, length, which is not the order of
    // the archive's keys.
    return ZTSubSessionInfo{*orientation->integerPtr(), *index->integerPtr(), frames.location, frames.length};
}

}

namespace subsessionlist {

Result<void> write(const std::vector<ZTSubSessionInfo>& list, const std::filesystem::path& file)
{
    ArchiveValue::Array array;
    for (const ZTSubSessionInfo& info : list)
        array.push_back(archived(info));
    return KeyedArchiver::archiveRootObject(ArchiveValue(std::move(array)), file);
}

std::optional<std::vector<ZTSubSessionInfo>> read(const std::filesystem::path& file, int64_t framesCount)
{
    if (!beneath::exists(file))
        return std::nullopt;
    const KeyedUnarchiver reader({ArchiveClass{className,
                                               {{indexKey, ArchiveValue::Type::Integer},
                                                {orientationKey, ArchiveValue::Type::Integer},
                                                {rangeKey, ArchiveValue::Type::Range}}}});
    Result<ArchiveValue> root = reader.unarchiveFile(file, plist::kRecordFileBytes);
    if (!root) {
        zlog::warning("Turbo: sub-session list ", file.string(), " refused: ", root.error().message);
        return std::nullopt;
    }
    const ArchiveValue::Array* array = root->arrayPtr();
    if (!array) {
        zlog::warning("Turbo: sub-session list ", file.string(), " refused: its root is not an array");
        return std::nullopt;
    }
    std::vector<ZTSubSessionInfo> list;
    // One bad entry refuses the whole file; the entries read before it are not returned.
    for (const ArchiveValue& entry : *array) {
        Result<ZTSubSessionInfo> info = record(entry, framesCount);
        if (!info) {
            zlog::warning("Turbo: sub-session list ", file.string(), " refused: ", info.error().message);
            return std::nullopt;
        }
        list.push_back(*info);
    }
    // An empty array counts as no list, the same as a missing file, and unlike the refusals above
    // it is not logged.
    if (list.empty())
        return std::nullopt;
    return list;
}

}
