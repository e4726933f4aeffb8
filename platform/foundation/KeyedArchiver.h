#pragma once
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>

// Writes the platform's standard keyed archive: a binary property list with "$archiver" "NSKeyedArchiver",
// "$version" 100000, the "$objects" table (entry 0 is "$null"), "$top" {"root": UID} and one "$class" entry
// per class ("$classname", "$classes"). Arrays archive as NSArray ("NS.objects"), dictionaries as
// NSDictionary ("NS.keys", "NS.objects"), dates as NSDate ("NS.time"), ranges as NSValue.
class KeyedArchiver {
public:
    // An object that contains itself is refused.
    static Result<plist::Data> archivedData(const ArchiveValue& root);
    // The archive written atomically to `file`.
    static Result<void> archiveRootObject(const ArchiveValue& root, const std::filesystem::path& file);
};

// Names and keys of the platform's archive layout, shared with the reader.
namespace keyedarchive {
inline constexpr const char* kArchiverName = "NSKeyedArchiver";
inline constexpr int64_t kVersion = 100000;
inline constexpr const char* kNull = "$null";
inline constexpr const char* kRootKey = "root";
inline constexpr int64_t kRangeSpecial = 4;   // "NS.special" of an NSValue holding a range
}
