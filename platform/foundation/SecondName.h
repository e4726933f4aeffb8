#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace files {

// Gives the whole file at `existing`, which holds `bytes`, the new name `second` (which must not exist yet: EEXIST)
// without storing the bytes twice: a hard link, where the file system allows one, else a copy of `bytes` written
// atomically. A write that replaces either name with a new file (as every write of a stored photo does) or a
// removal of one name never reaches the other; nothing may write either in place. `existing` is not followed when
// it is a symbolic link: the link itself, not what it points to, would get the name.
Result<void> placeSecondName(const std::filesystem::path& existing, const std::filesystem::path& second,
                             std::span<const uint8_t> bytes);

}
