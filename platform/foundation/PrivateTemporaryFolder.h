#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>

// Temporary files of an export or a conversion ("tmp.mov", "cut.mov" and the like) live inside the home's tmp
// folder, which only the user can enter, so no other process can place a file or a link where they are written.
namespace privatetemporaryfolder {

// The home's tmp folder, created when missing and made private (mode 0700).
Result<std::filesystem::path> privateTmp();

}
