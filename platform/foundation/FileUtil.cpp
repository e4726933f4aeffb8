#include "platform/foundation/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace files {

namespace {

std::mutex s_hookMutex;   // guards s_beforeRename
std::function<void(const fs::path&)> s_beforeRename;

Error systemError(const std::string& what, const fs::path& path, int error = errno)
{
    return makeError(what + " " + path.string() + ": " + std::error_code(error, std::generic_category()).message(),
                     error);
}

Error systemError(const std::string& what, const fs::path& path, const std::error_code& error)
{
    return makeError(what + " " + path.string() + ": " + error.message(), error.value());
}

Result<void> writeAll(int fd, std::span<const uint8_t> bytes, const fs::path& path)
{
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot write", path);
        }
        written += size_t(n);
    }
    return {};
}

// What was opened as `path` is a regular file; anything else is refused, named with its kind.
Result<void> refuseAllButARegularFile(int fd, const fs::path& path)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return systemError("cannot read the attributes of", path);
    if (S_ISREG(status.st_mode))
        return {};
    const char* kind = S_ISDIR(status.st_mode) ? "a folder"
        : S_ISFIFO(status.st_mode)             ? "a named pipe"
        : S_ISSOCK(status.st_mode)             ? "a socket"
                                               : "a device";
    return makeError(path.string() + " is " + kind + ", not a regular file", kNotARegularFile);
}

// Makes the rename itself durable; a folder that cannot be flushed loses nothing already written.
void flushFolder(const fs::path& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// Puts the temporary file in place as `path`; without `replace` an existing `path` is left alone (EEXIST).
int moveIntoPlace(const fs::path& temporary, const fs::path& path, bool replace)
{
    if (replace)
        return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link fails just as well when `path` exists.
    if (::link(temporary.c_str(), path.c_str()) != 0)
        return errno;
    ::unlink(temporary.c_str());
    return 0;
}

Result<void> writeReplacing(const fs::path& path, std::span<const uint8_t> bytes, bool flush, bool replace = true,
                            std::optional<mode_t> newMode = {})
{
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return systemError("cannot create a temporary file for", path);
    fs::path temporary = pattern;
    auto fail = [&](Error error) {
        ::close(fd.release());
        ::unlink(temporary.c_str());
        return error;
    };

    struct stat existing;
    mode_t mode = newMode ? *newMode : ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0)
        return fail(systemError("cannot set the mode of", temporary));
    if (auto written = writeAll(fd.get(), bytes, temporary); !written)
        return fail(written.error());
    if (flush && ::fsync(fd.get()) != 0)
        return fail(systemError("cannot flush", temporary));
    if (::close(fd.release()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return systemError("cannot close", temporary, error);
    }
    std::function<void(const fs::path&)> beforeRename;
    {
        std::lock_guard lock(s_hookMutex);
        beforeRename = s_beforeRename;
    }
    if (beforeRename)
        beforeRename(temporary);
    if (int error = moveIntoPlace(temporary, path, replace); error != 0) {
        ::unlink(temporary.c_str());
        return systemError(replace ? "cannot replace" : "cannot create", path, error);
    }
    if (flush)
        flushFolder(folder);
    return {};
}

}

Result<void> writeAtomically(const fs::path& path, std::span<const uint8_t> bytes)
{
    return writeReplacing(path, bytes, true);
}

Result<void> writeAtomicallyWithMode(const fs::path& path, std::span<const uint8_t> bytes, unsigned mode)
{
    return writeReplacing(path, bytes, true, true, mode_t(mode));
}

Result<void> writeAtomicallyUnflushed(const fs::path& path, std::span<const uint8_t> bytes)
{
    return writeReplacing(path, bytes, false);
}

Result<void> writeAtomicallyWithoutReplacing(const fs::path& path, std::span<const uint8_t> bytes)
{
    return writeReplacing(path, bytes, true, false);
}

Result<void> writeNewFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    FileDescriptor fd(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        return systemError("cannot create", path);
    if (auto written = writeAll(fd.get(), bytes, path); !written) {
        ::close(fd.release());
        ::unlink(path.c_str());
        return written.error();
    }
    if (::close(fd.release()) != 0) {
        int error = errno;
        ::unlink(path.c_str());
        return systemError("cannot close", path, error);
    }
    return {};
}

Result<FileDescriptor> openRegularFile(const fs::path& path)
{
    // Without O_NONBLOCK the open itself waits for a writer to come to a named pipe, before anything could look
    // at what was opened; a regular file reads the same either way.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError("cannot open", path);
    if (Result<void> regular = refuseAllButARegularFile(fd.get(), path); !regular)
        return regular.error();
    return fd;
}

Result<std::vector<uint8_t>> readFile(const fs::path& path, uint64_t limit)
{
    Result<FileDescriptor> fd = openRegularFile(path);
    if (!fd)
        return fd.error();
    return readOpenFile(fd->get(), limit, path);
}

Result<std::vector<uint8_t>> readFileWithoutFollowing(const fs::path& path, uint64_t limit)
{
    Result<FileDescriptor> fd = openWithoutFollowing(AT_FDCWD, path);
    if (!fd) {
        if (fd.error().code == ELOOP)
            return makeError(path.string() + " is a symbolic link, not a regular file", ELOOP);
        return fd.error();
    }
    if (Result<void> regular = refuseAllButARegularFile(fd->get(), path); !regular)
        return regular.error();
    return readOpenFile(fd->get(), limit, path);
}

Result<uint64_t> fileSize(const fs::path& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return systemError("cannot read the size of", path);
    return uint64_t(status.st_size);
}

Result<FileDescriptor> openWithoutFollowing(int folder, const fs::path& name, bool folderOnly)
{
    // O_DIRECTORY would call a link "not a folder" too: the kind is asked of what was opened instead.
    FileDescriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError("cannot open", name);
    if (folderOnly) {
        struct stat status;
        if (::fstat(fd.get(), &status) != 0)
            return systemError("cannot read the attributes of", name);
        if (!S_ISDIR(status.st_mode))
            return makeError(name.string() + " is not a folder", ENOTDIR);
    }
    return fd;
}

Result<FileDescriptor> openForAppendingWithin(const fs::path& base, const fs::path& relative)
{
    const fs::path normal = relative.lexically_normal();
    if (normal.empty() || normal.is_absolute() || *normal.begin() == ".." || !normal.has_filename())
        return makeError(relative.string() + " names no file below " + base.string(), EINVAL);
    FileDescriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return systemError("cannot open the folder", base);
    // Each folder is opened from the one above it, none through a link: what a name points to is never where the
    // file goes, whatever the names are swapped for meanwhile.
    fs::path reached = base;
    for (auto part = normal.begin(); std::next(part) != normal.end(); ++part) {
        reached /= *part;
        if (::mkdirat(folder.get(), part->c_str(), 0755) != 0 && errno != EEXIST)
            return systemError("cannot make the folder", reached);
        FileDescriptor inner(::openat(folder.get(), part->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.get() < 0) {
            const int error = errno;
            struct stat status;
            if (::fstatat(folder.get(), part->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
                return makeError(reached.string() + " is a symbolic link, not a folder", ELOOP);
            return systemError("cannot open the folder", reached, error);
        }
        folder = std::move(inner);
    }
    reached /= normal.filename();
    FileDescriptor fd(::openat(folder.get(), normal.filename().c_str(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            return makeError(reached.string() + " is a symbolic link, not a file", ELOOP);
        if (errno == ENXIO)   // a named pipe no one reads
            return makeError(reached.string() + " is a named pipe, not a regular file", kNotARegularFile);
        return systemError("cannot open", reached);
    }
    if (Result<void> regular = refuseAllButARegularFile(fd.get(), reached); !regular)
        return regular.error();
    return fd;
}

Result<std::vector<std::string>> folderEntryNames(int folder)
{
    // The listing reads through a descriptor of its own (closed with it), from the folder's start.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return systemError("cannot list", "a folder");
    DIR* listing = ::fdopendir(own);
    if (!listing) {
        const int error = errno;
        ::close(own);
        return systemError("cannot list", "a folder", error);
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int error = errno;
    ::closedir(listing);
    if (error != 0)
        return systemError("cannot list", "a folder", error);
    return names;
}

Result<std::vector<uint8_t>> readOpenFile(int fd, uint64_t limit, const fs::path& name)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return systemError("cannot read the attributes of", name);
    auto tooLarge = [&] {
        return makeError(name.string() + " holds more than " + std::to_string(limit) + " bytes", EFBIG);
    };
    if (uint64_t(status.st_size) > limit)
        return tooLarge();
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(status.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot read", name);
        }
        if (n == 0)
            break;
        if (uint64_t(n) > limit - bytes.size())   // it grew while it was read
            return tooLarge();
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

Result<void> moveOpenedFile(int folder, const fs::path& name, const FileDescriptor& opened, const fs::path& to)
{
    struct stat wanted;
    if (::fstat(opened.get(), &wanted) != 0)
        return systemError("cannot read the attributes of", name);
    if (::renameat(folder, name.c_str(), AT_FDCWD, to.c_str()) != 0) {
        if (errno != EXDEV)
            return systemError("cannot move", name);
        // Another volume: the file as it was opened, never grown since, is what arrives.
        Result<std::vector<uint8_t>> bytes = readOpenFile(opened.get(), uint64_t(wanted.st_size), name);
        if (!bytes)
            return bytes.error();
        return writeAtomically(to, *bytes);
    }
    struct stat moved;
    if (::lstat(to.c_str(), &moved) == 0 && moved.st_dev == wanted.st_dev && moved.st_ino == wanted.st_ino)
        return {};
    // The entry was swapped between its opening and the rename: whatever came instead goes back, or at least
    // out of `to`.
    if (::renameat(AT_FDCWD, to.c_str(), folder, name.c_str()) != 0) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
    }
    return makeError(name.string() + " was replaced before it was moved", ESTALE);
}

Result<void> renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return systemError("cannot rename to", to);
        struct stat status;
        if (::lstat(from.c_str(), &status) != 0)
            return systemError("cannot rename", from);
        if (!S_ISDIR(status.st_mode)) {
            if (int error = moveIntoPlace(from, to, false); error != 0)
                return systemError("cannot rename to", to, error);
        } else {
            // A file system without the no-replace rename: making the folder fails as well when `to` exists,
            // and a rename may then replace the empty folder just made.
            if (::mkdir(to.c_str(), 0700) != 0)
                return systemError("cannot rename to", to);
            if (::rename(from.c_str(), to.c_str()) != 0) {
                const int error = errno;
                ::rmdir(to.c_str());
                return systemError("cannot rename to", to, error);
            }
        }
    }
    flushFolder(to.parent_path().empty() ? fs::path(".") : to.parent_path());
    return {};
}

Result<uint64_t> folderSize(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return makeError(folder.string() + " is not a folder", ENOTDIR);
    uint64_t total = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return systemError("cannot list", folder, error);
    for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return systemError("cannot list", folder, error);
        std::error_code ignored;   // an entry that vanishes while we walk counts for nothing
        if (it->symlink_status(ignored).type() == fs::file_type::regular) {
            uintmax_t size = it->file_size(ignored);
            if (!ignored)
                total += size;
        }
    }
    return total;
}

Result<DiskSpace> diskSpace(const fs::path& path)
{
    struct statvfs status;
    if (::statvfs(path.c_str(), &status) != 0)
        return systemError("cannot read the disk space of", path);
    return DiskSpace{uint64_t(status.f_blocks) * status.f_frsize, uint64_t(status.f_bavail) * status.f_frsize};
}

bool isOutOfSpace(const Error& error)
{
    // The media layer passes on FFmpeg's codes, which are the system's negated.
    const int code = error.code < 0 ? -error.code : error.code;
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

bool isStrictlyInside(const fs::path& path, const fs::path& folder)
{
    auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return inFolder == folder.end() && inPath != path.end();
}

Result<void> removeTreeWithin(const fs::path& target, const fs::path& base)
{
    std::error_code error;
    fs::path resolvedBase = fs::canonical(base, error);
    if (error)
        return systemError("cannot resolve", base, error);
    fs::path normal = fs::absolute(target, error).lexically_normal();
    if (error)
        return systemError("cannot resolve", target, error);
    if (!normal.has_filename())
        normal = normal.parent_path();
    if (!fs::exists(fs::symlink_status(normal, error)))
        return {};
    fs::path resolved = fs::canonical(normal.parent_path(), error) / normal.filename();
    if (error)
        return systemError("cannot resolve", target, error);
    if (!isStrictlyInside(resolved, resolvedBase))
        return makeError("refusing to remove " + target.string() + ": it is not inside " + base.string(), EPERM);
    // Background writers (thumbnail copies, atomic replacements) may add or drop entries while the tree is walked:
    // an entry gone before its turn, or a temporary file new in an emptied folder, is worth another pass.
    for (int pass = 0; pass < 20; ++pass) {
        error.clear();
        fs::remove_all(resolved, error);
        if (!error || !fs::exists(fs::symlink_status(resolved)))
            return {};
        if (error != std::errc::no_such_file_or_directory && error != std::errc::directory_not_empty)
            break;
    }
    return systemError("cannot remove", resolved, error);
}

void setBeforeRenameHookForTesting(std::function<void(const fs::path&)> hook)
{
    std::lock_guard lock(s_hookMutex);
    s_beforeRename = std::move(hook);
}

}
