#pragma once
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

// A class of ours that a reader accepts, and the type each of its fields must have. Fields the archive holds
// beyond these are not read; a listed field that is absent (or archived as nil) is left out of the object.
struct ArchiveClass {
    std::string name;
    std::map<std::string, ArchiveValue::Type> fields;
};

// Reads the platform's standard keyed archive strictly: only the standard value classes (strings, numbers,
// data, dates, arrays, dictionaries, ranges) and the classes named here are accepted; an unknown class, a field
// of the wrong type, a reference past the objects table or a reference cycle is an error, never a guess.
// A real field accepts an integer (converted); no other type converts.
class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(std::vector<ArchiveClass> acceptedClasses);

    Result<ArchiveValue> unarchive(std::span<const uint8_t> archive) const;
    // The archive in `file`, refused unread when it holds more than `limit` bytes.
    Result<ArchiveValue> unarchiveFile(const std::filesystem::path& file, uint64_t limit) const;

private:
    std::map<std::string, ArchiveClass> m_classes;
};
