#include "platform/foundation/InterruptedWrites.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace interruptedwrites {

namespace {

// Folders below the root deeper than this are left as they are: the application's own go a few levels down.
constexpr int deepestFolder = 64;

Error systemError(const std::string& what, const fs::path& path, int error = errno)
{
    return makeError(what + " " + path.string() + ": " + std::error_code(error, std::generic_category()).message(),
                     error);
}

// removeIfLeft, a failure told in the log (and the file left for the next start): whether the file was removed.
bool removedIfLeft(int folder, const std::string& name, const fs::path& path)
{
    const Result<bool> removed = removeIfLeft(folder, name, path);
    if (!removed)
        zlog::error("cannot remove ", path.string(),
                    ", left by a write its process did not finish: ", removed.error().message);
    return removed && *removed;
}

// A folder as it is, whatever names lead to it.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

bool isLeftAlone(int folder, const std::vector<FolderIdentity>& leftAlone)
{
    struct stat status;
    return ::fstat(folder, &status) == 0
        && std::find(leftAlone.begin(), leftAlone.end(), FolderIdentity{status.st_dev, status.st_ino})
        != leftAlone.end();
}

void clearOpenFolder(int folder, const fs::path& path, int depth, const std::vector<FolderIdentity>& leftAlone)
{
    if (isLeftAlone(folder, leftAlone))
        return;
    Result<std::vector<beneath::Entry>> entries = beneath::listOpen(folder, path);
    if (!entries) {
        zlog::warning("writes cut short are not looked for in ", path.string(), ": ", entries.error().message);
        return;
    }
    for (const beneath::Entry& entry : *entries) {
        const fs::path entryPath = path / entry.name;
        if (entry.isRegularFile()) {
            if (files::isTemporaryName(entry.name) && removedIfLeft(folder, entry.name, entryPath))
                zlog::warning("removed ", entryPath.string(), ", left by a write its process did not finish");
            continue;
        }
        if (!entry.isFolder() || depth >= deepestFolder)
            continue;
        const files::FileDescriptor below(
            ::openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (below.get() >= 0)
            clearOpenFolder(below.get(), entryPath, depth + 1, leftAlone);
    }
}

}

Result<bool> removeIfLeft(int folder, const std::string& name, const fs::path& path)
{
    if (!files::isTemporaryName(name))
        return false;
    // Looked at before it is opened, so that nothing but a regular file (never a device) is opened; what was opened
    // is looked at again.
    struct stat status;
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Result<bool>(false) : Result<bool>(systemError("cannot look at", path));
    if (!S_ISREG(status.st_mode))
        return false;
    const files::FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return errno == ENOENT || errno == ELOOP ? Result<bool>(false) : Result<bool>(systemError("cannot open", path));
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Held: its writer is still at work. Taken, it is held here until it is gone, so a writer that made it a moment
    // ago finds it taken and writes under another name.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Taken only once its writer had put it in place under its own name: nothing is left.
    struct stat named;
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != status.st_dev
        || named.st_ino != status.st_ino)
        return false;
    if (Result<void> removed = files::removeOpenedFile(folder, name, file, path); !removed)
        return removed.error();
    return true;
}

std::vector<std::string> clearFolder(const fs::path& folder, const std::function<bool(const std::string&)>& mine)
{
    std::vector<std::string> removed;
    const Result<files::FileDescriptor> opened = beneath::openFolder(folder);
    // A missing folder holds nothing, and a link in its place was told where it was met.
    if (!opened && opened.error().code != ENOENT && opened.error().code != ELOOP)
        zlog::warning("writes cut short are not looked for in ", folder.string(), ": ", opened.error().message);
    if (!opened)
        return removed;
    for (const beneath::Entry& entry : beneath::listOpen(opened->get(), folder).valueOr({})) {
        if (!entry.isRegularFile() || (mine && !mine(entry.name)))
            continue;
        if (removedIfLeft(opened->get(), entry.name, folder / entry.name))
            removed.push_back(entry.name);
    }
    return removed;
}

void clearBeneath(const fs::path& root, const std::vector<fs::path>& leftAlone)
{
    const Result<files::FileDescriptor> opened = beneath::openFolder(root);
    if (!opened) {
        if (opened.error().code != ENOENT)
            zlog::warning("writes cut short are not looked for in ", root.string(), ": ", opened.error().message);
        return;
    }
    // Known by what they are, the links given as their names followed: a path spelt otherwise (a trailing slash, a
    // link, from another folder) names the same folder.
    std::vector<FolderIdentity> identities;
    for (const fs::path& folder : leftAlone)
        if (struct stat status; ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            identities.push_back({status.st_dev, status.st_ino});
    clearOpenFolder(opened->get(), root, 0, identities);
}

}
