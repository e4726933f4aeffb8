#pragma once
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// File helpers: atomic replacement, whole-file reads, 64-bit sizes, disk space and a confined tree removal.
namespace files {

// Writes the bytes to a temporary file in the same folder, flushes it to the disk, then renames it over
// `path`, so that `path` holds either its old content or the new, whole. The temporary file is removed when
// a step fails.
Result<void> writeAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Whether `name` is one an atomic write (above) gives its file while writing it: a dot, the name of the file it
// replaces, ".tmp-" and six letters or digits. The writer holds a lock on that file until it is in place, so one that
// nobody holds was left by a process that ended mid-write (InterruptedWrites.h).
bool isTemporaryName(std::string_view name);

// As writeAtomically, the file getting `mode` (and having it from its creation, so no other reader can open it
// in between): for secrets, 0600.
Result<void> writeAtomicallyWithMode(const std::filesystem::path& path, std::span<const uint8_t> bytes, unsigned mode);

// As writeAtomically without the flushes: a process that dies mid-way still leaves the old content or the new,
// whole, but a power cut may lose the new. For bulk data (photos) where flushing costs several times the write.
Result<void> writeAtomicallyUnflushed(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// An extended attribute a file is written with: a name in the "user." space and its bytes (a few kilobytes at most).
struct FileAttribute {
    std::string name;
    std::vector<uint8_t> value;
};

// As writeAtomically, but `path` must not exist yet: when it does (or appears meanwhile) the write fails with
// EEXIST as the error's code and the existing file is left untouched. The file has `attribute`, when given, from
// before it is in place; on a file system that keeps no such attributes it is written without.
Result<void> writeAtomicallyWithoutReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                             const std::optional<FileAttribute>& attribute = std::nullopt);

// Creates `path`, which must not exist yet, and writes the bytes straight into it: for a file in a folder that no
// reader looks at until something written after it (such as an atomically written file) is in place.
Result<void> writeNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The code of an open or read refused because the path names something other than a regular file (a folder, a named
// pipe, a device, a socket): such a file is damaged for every reader here, which never waits on it.
inline constexpr int kNotARegularFile = ENOTSUP;

// Opens the regular file at `path` (links followed) for reading, refusing anything else with kNotARegularFile. The
// kind is asked of what was opened, and the open never waits: a named pipe in a file's place does not hold it
// until some writer comes.
Result<FileDescriptor> openRegularFile(const std::filesystem::path& path);

// The regular file at `path` when it holds at most `limit` bytes: a larger one fails with EFBIG (its message says
// which file and its bound) before any of it is read or memory is taken for it. Every caller names the bound that
// fits what it reads, since a stored or handed-over file can be of any size, holes included.
Result<std::vector<uint8_t>> readFile(const std::filesystem::path& path, uint64_t limit);

// As readFile, for a file the application keeps in its home or library: a symbolic link at `path` is refused (ELOOP)
// rather than followed, so that a link put in a stored file's place never brings in a file elsewhere.
Result<std::vector<uint8_t>> readFileWithoutFollowing(const std::filesystem::path& path, uint64_t limit);

Result<uint64_t> fileSize(const std::filesystem::path& path);

// Files handed over by someone else, read as what was opened rather than as whatever a name points to by the
// time it is used: each is opened once, relative to its folder's own descriptor, and the caller looks at the
// descriptor (fstat) before trusting it.
//
// Opens the entry `name` of the folder open as `folder` (AT_FDCWD: `name` is a path) for reading, never following
// a symbolic link there (ELOOP) and never waiting on a pipe put in a file's place; `folderOnly` takes nothing but
// a folder (ENOTDIR).
Result<FileDescriptor> openWithoutFollowing(int folder, const std::filesystem::path& name, bool folderOnly = false);

// Opens the file `relative` below the folder `base` for appending, made (0644) when missing with the folders it needs
// (0755), never through a symbolic link below `base` (ELOOP names it) and never waiting on a pipe put in the file's
// place; anything but a regular file there is refused (kNotARegularFile, or EISDIR for a folder). A symbolic link in
// the file's place, or a file there with a second name (a hard link), is set aside (beneath::setAsideEntry) and a
// new file begun: nothing is appended to a file elsewhere. `base` is taken as it is; `relative` must stay below it.
// `access` is O_WRONLY, or O_RDWR for a caller that reads what it appends to.
Result<FileDescriptor> openForAppendingWithin(const std::filesystem::path& base, const std::filesystem::path& relative,
                                              int access = O_WRONLY);

// The entries of the folder open as `folder`, "." and ".." left out, in no particular order, each of the kind the
// folder notes for it (type 0 where the file system notes none).
Result<std::vector<beneath::Entry>> folderEntries(int folder);
// Their names alone.
Result<std::vector<std::string>> folderEntryNames(int folder);

// The file open as `fd`, from its start, when it holds at most `limit` bytes; a longer one fails with EFBIG
// before it is read whole. `name` is for messages.
Result<std::vector<uint8_t>> readOpenFile(int fd, uint64_t limit, const std::filesystem::path& name);

// Moves the entry `name` of the folder open as `folder` to `to`, but only as the file open as `opened` and only
// where `to` is free (EEXIST otherwise, and nothing is replaced): renamed, then checked, so that an entry swapped
// for another in between is put back and the move fails with ESTALE. Across volumes the opened file's content is
// copied to `to`, flushed, and the entry stays.
Result<void> moveOpenedFile(int folder, const std::filesystem::path& name, const FileDescriptor& opened,
                            const std::filesystem::path& to);

// As moveOpenedFile, but the entry keeps its name: `to` becomes a second name of the file open as `opened` (a
// copy across volumes). An entry swapped for another in between loses the name `to` again (ESTALE).
Result<void> linkOpenedFile(int folder, const std::filesystem::path& name, const FileDescriptor& opened,
                            const std::filesystem::path& to);

// Removes the entry `name` of the folder open as `folder`, but only as the file open as `opened`: the entry is
// renamed aside first and checked, so that anything swapped in for it meanwhile is put back, never removed. An entry
// gone already is no error. `path` is for messages.
Result<void> removeOpenedFile(int folder, const std::string& name, const FileDescriptor& opened,
                              const std::filesystem::path& path);

// Renames `from` (a file or a folder) to `to`, which must not exist: when it does, fails with EEXIST and leaves
// both as they were. The folder holding `to` is flushed, so that the new name lasts.
Result<void> renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a stored file that cannot be read (whatever stands there: a damaged file, a folder, a pipe, a link) out of
// the way, beside itself, as "<name>.corrupt-<UTC time>", with "-<n>" added when that is taken; nothing is replaced.
// The name it now has.
Result<std::filesystem::path> setAside(const std::filesystem::path& path);

// What folderSize counts besides the regular files, and when it gives up.
struct FolderSizeCount {
    bool folders = false;            // each folder's own size too (what its list of names takes), `folder`'s own not
    std::function<bool()> stopped;   // asked before each folder is listed: true ends the count with ECANCELED
};
// The sizes of the regular files under `folder`, symbolic links not followed (the folder itself is reached as beneath
// reaches it); a file under several names counts once.
Result<uint64_t> folderSize(const std::filesystem::path& folder, const FolderSizeCount& count = {});

struct DiskSpace {
    uint64_t total = 0;
    uint64_t available = 0;   // what an unprivileged process may still write
};
Result<DiskSpace> diskSpace(const std::filesystem::path& anyPathOnTheVolume);

// Whether a failed write failed for want of space: the disk or the user's quota is full, or the file may grow
// no further.
bool isOutOfSpace(const Error& error);

// True when `path` lies below `folder`, component by component; both already resolved (no links, no "..").
bool isStrictlyInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Removes `target` and everything under it, only when `target` lies strictly inside `base` once the folders
// holding it are resolved (a symbolic link as `target` is removed itself, not followed).
Result<void> removeTreeWithin(const std::filesystem::path& target, const std::filesystem::path& base);

// Tests: called with the temporary file after it is written and flushed, before the rename.
void setBeforeRenameHookForTesting(std::function<void(const std::filesystem::path& temporary)> hook);

}
