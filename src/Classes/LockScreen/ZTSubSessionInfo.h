#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// One finished stretch of a Turbo recording: the interface orientation it began in, its number in the
// recording, and the frames it added (location = frames recorded before it, length = its own).
struct ZTSubSessionInfo {
    int64_t orientation = 0;
    int64_t index = 0;
    uint64_t location = 0;
    uint64_t length = 0;
    bool operator==(const ZTSubSessionInfo&) const = default;
};

// The sub-session list file: a keyed archive whose root is the array of records.
namespace subsessionlist {

// Replaces the file whole, atomically.
Result<void> write(const std::vector<ZTSubSessionInfo>& list, const std::filesystem::path& file);
// The records, read strictly: only the array, the record class and the range value are accepted, and every
// range must lie inside the recording's `framesCount`. Anything else (no file, a damaged or foreign archive, an
// empty list) is no list; a file that is there but refused is logged.
std::optional<std::vector<ZTSubSessionInfo>> read(const std::filesystem::path& file, int64_t framesCount);

}
