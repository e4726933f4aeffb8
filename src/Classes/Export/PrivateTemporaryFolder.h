#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>

// Temporary files of an export ("tmp.mov" and the like) live in a folder of their own inside the home's tmp
// folder, which only the user can enter; the folder is created fresh (never one that already exists), so no
// other process can have placed a file or a link where the export writes.
namespace privatetemporaryfolder {

// A new, empty folder named `prefix` and a random suffix; the tmp folder is made private (mode 0700) first.
Result<std::filesystem::path> make(const std::string& prefix);

}
