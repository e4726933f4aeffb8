#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What atomic writes (files::writeAtomically and its kin) leave when their process ends mid-write, killed or crashed:
// a file under the writer's temporary name (files::isTemporaryName) beside the file it was to replace, which nothing
// else would ever remove. The writer holds a lock on that file from its making until it is in place, and the system
// lets go of the lock however the process ends: a temporary file nobody holds is one whose writer is gone, and one
// held is a write still under way, in this process or another sharing the folder (the widget extension, or a second
// copy of the application on a home whose lock cannot be had, HomeLock.h), which keeps it.
namespace interruptedwrites {

// Removes the entry `name` of the folder open as `folder` when it is such a file: a regular file under a temporary
// name whose writer is gone. Whether it was removed; `path` names it in messages.
Result<bool> removeIfLeft(int folder, const std::string& name, const std::filesystem::path& path);

// The same for each entry of the folder `folder` whose name `mine` accepts too (every temporary name when none is
// given): for a folder that also holds a person's files, where only the names the application writes are its own.
// The names of those removed; one that cannot be removed is logged and left for the next start.
std::vector<std::string> clearFolder(const std::filesystem::path& folder,
                                     const std::function<bool(const std::string& name)>& mine = {});

// At start: clears every folder beneath `root` (the application's home) as clearFolder does, each removal logged,
// following no link, but for the folders in `leftAlone` and what they hold: those whose owners clear them at start
// themselves (the photo store, under its own rules) and those that hold a person's files. Each is known by what it is
// (its device and inode, a link given as its name followed), however its path is spelt.
void clearBeneath(const std::filesystem::path& root, const std::vector<std::filesystem::path>& leftAlone);

}
