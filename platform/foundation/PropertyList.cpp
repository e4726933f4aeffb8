/*
 * Sends property-list parsing and writing to the binary or XML form and wraps the file readers
 * around them. parse picks the form from the leading bytes. The two readFile variants pass their
 * bytes through parseFile, which puts the path in front of a parse error. writeFile parses its own
 * output before the atomic write, so a file is only replaced by bytes that read back. uid and
 * uidValue convert between a number and the one-key dictionary form.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PlistBinary.h"
#include "platform/foundation/PlistXml.h"

namespace plist {

Result<Value> parse(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return makeError("property list: empty input");
    return binary::looksBinary(bytes) ? binary::parse(bytes) : xml::parse(bytes);
}

Result<Data> serialize(const Value& value, Format format)
{
    return format == Format::Binary ? binary::serialize(value) : xml::serialize(value);
}

namespace {

Result<Value> parseFile(const std::filesystem::path& path, const Result<std::vector<uint8_t>>& bytes)
{
    // A read failure is passed on unchanged, without the path prefix that a parse error gets
    // below.
    if (!bytes)
        return bytes.error();
    auto value = parse(*bytes);
    if (!value)
        return makeError(path.string() + ": " + value.error().message);
    return value;
}

}

Result<Value> readFile(const std::filesystem::path& path, uint64_t limit)
{
    return parseFile(path, files::readFile(path, limit));
}

Result<Value> readFileWithoutFollowing(const std::filesystem::path& path, uint64_t limit)
{
    return parseFile(path, files::readFileWithoutFollowing(path, limit));
}

Result<void> writeFile(const std::filesystem::path& path, const Value& value, Format format)
{
    auto bytes = serialize(value, format);
    if (!bytes)
        return bytes.error();
    // The file replaced must stay readable: what the reader would refuse is not written at all.
    if (auto readBack = parse(*bytes); !readBack)
        return makeError(path.string() + ": not written, it would not read back: " + readBack.error().message);
    return files::writeAtomically(path, *bytes);
}

Value uid(uint64_t number) { return Dict{{kUidKey, Value(static_cast<long long>(number))}}; }

std::optional<uint64_t> uidValue(const Value& value)
{
    const Dict* dict = value.dictPtr();
    if (!dict || dict->size() != 1)
        return std::nullopt;
    const int64_t* number = value[kUidKey].integerPtr();
    // A UID is unsigned, so a negative number (such as -1) yields nullopt rather than a wrapped
    // value.
    if (!number || *number < 0)
        return std::nullopt;
    return uint64_t(*number);
}

}
