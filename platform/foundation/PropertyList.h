#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

// Property-list files in the platform's two forms: XML ("<plist version="1.0">") and binary ("bplist00").
// Dates are stored counting from 2001 and read back counting from 1970. Null has no form in either file and
// is refused. Strings must be valid UTF-8; the XML form also refuses the control characters and the
// non-characters U+FFFE and U+FFFF that XML cannot carry.
namespace plist {

enum class Format { Xml, Binary };

// Either form, told apart by its first bytes. Malformed, truncated or too deeply nested input is an error.
Result<Value> parse(std::span<const uint8_t> bytes);
Result<Data> serialize(const Value& value, Format format);

// The file at `path`, parsed, when it holds at most `limit` bytes; a larger one is refused unread
// (files::readFile).
Result<Value> readFile(const std::filesystem::path& path, uint64_t limit);
// As readFile, a symbolic link at `path` refused rather than followed (files::readFileWithoutFollowing).
Result<Value> readFileWithoutFollowing(const std::filesystem::path& path, uint64_t limit);
// The bound of a file of a few records (a part's settings, a ledger, a photo's metadata, a bundle's list): many
// times what any of them holds.
inline constexpr uint64_t kRecordFileBytes = uint64_t(1) << 20;
// Replaces the file atomically: a reader sees the old file or the new one, never a part. Bytes the reader would
// refuse are not written; the old file stays.
Result<void> writeFile(const std::filesystem::path& path, const Value& value, Format format);

// Keyed archives refer to their objects by UID. The binary form has a type for it; in a Value (as in the XML
// form) a UID is a dictionary whose one key is "CF$UID" with the number, and the binary writer stores such a
// dictionary as a UID.
inline constexpr const char* kUidKey = "CF$UID";
Value uid(uint64_t number);
std::optional<uint64_t> uidValue(const Value& value);

// Seconds between the platform's date origin (2001-01-01 UTC) and 1970-01-01 UTC.
inline constexpr double kSecondsFrom1970To2001 = 978307200;

}
