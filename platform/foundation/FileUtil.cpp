#include "platform/foundation/FileUtil.h"

#include "platform/foundation/Beneath.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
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

// Whether the entry `name` of the open `folder` is the file of `status` itself, no link followed.
bool isTheFile(int folder, const char* name, const struct stat& status)
{
    struct stat named;
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == status.st_dev
        && named.st_ino == status.st_ino;
}

constexpr char kTemporaryLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporarySuffix = 6;

// A name for a temporary file beside `name` that no one else picks: "." name ".tmp-" and six random characters.
std::string temporaryName(const std::string& name)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string suffix(kTemporarySuffix, ' ');
    for (char& c : suffix)
        c = kTemporaryLetters[random() % (sizeof kTemporaryLetters - 1)];
    return "." + name + std::string(kTemporaryMark) + suffix;
}

// Takes the writer's lock on the temporary file just made as the entry `name` of `folder` and open as `fd`. An atomic
// write holds it from the file's making until the file is in place, and the system lets go of it however the process
// ends, so a clearing of what ended writers left (InterruptedWrites.h) removes only a temporary file nobody holds.
// False when such a clearing took the file between its making and this lock: it removes it, and the write takes
// another name. A file system without these locks leaves the file unlocked.
bool lockAsItsWriter(int folder, const std::string& name, int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat made;
    return ::fstat(fd, &made) == 0 && isTheFile(folder, name.c_str(), made);
}

// Renames the entry `name` of the folder open as `folder` to `to` (a folder descriptor and a name below it), only
// where `to` is free: an existing `to` is left alone (EEXIST). A file, not a folder.
int renameFileWithoutReplacing(int folder, const char* name, int toFolder, const char* to)
{
    if (::renameat2(folder, name, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link fails just as well when `to` exists.
    if (::linkat(folder, name, toFolder, to, 0) != 0)
        return errno;
    ::unlinkat(folder, name, 0);
    return 0;
}

// Puts the temporary file in place as `name`; without `replace` an existing `name` is left alone (EEXIST).
int moveIntoPlace(int folder, const std::string& temporary, const std::string& name, bool replace)
{
    if (replace)
        return ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
    return renameFileWithoutReplacing(folder, temporary.c_str(), folder, name.c_str());
}

Result<void> writeReplacing(const fs::path& path, std::span<const uint8_t> bytes, bool flush, bool replace = true,
                            std::optional<mode_t> newMode = {}, const std::optional<FileAttribute>& attribute = {})
{
    // The folder is reached once, without following a link beneath the home or the library, and every step after
    // acts in it by name: the temporary file, its rename and the flush.
    Result<beneath::Place> place = beneath::placeOf(path);
    if (!place)
        return makeError("cannot write " + path.string() + ": " + place.error().message, place.error().code);
    const int folder = place->folder.get();
    // A link in the place of a file replaced beneath a root is no file the application wrote: it is set aside,
    // neither followed nor removed, and the file written in its place. (Without replacing, it is a name taken.)
    struct stat existing;
    bool exists = ::fstatat(folder, place->name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && replace && place->confined && S_ISLNK(existing.st_mode)) {
        if (Result<void> aside = beneath::setAsideLink(*place); !aside)
            return aside.error();
        exists = false;
    }
    std::string temporaryEntry;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temporaryEntry = temporaryName(place->name);
        fd = FileDescriptor(::openat(folder, temporaryEntry.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (fd.get() < 0 && errno != EEXIST)
            break;
        if (fd.get() >= 0 && !lockAsItsWriter(folder, temporaryEntry, fd.get()))
            fd = FileDescriptor();
    }
    if (fd.get() < 0)
        return systemError("cannot create a temporary file for", path);
    // A second descriptor of the file keeps the writer's lock past the close below, until the file is in place.
    const FileDescriptor held(::dup(fd.get()));
    const fs::path temporary = path.parent_path() / temporaryEntry;
    auto fail = [&](Error error) {
        ::close(fd.release());
        ::unlinkat(folder, temporaryEntry.c_str(), 0);
        return error;
    };

    struct stat followed;
    const bool kept = exists
        && (S_ISLNK(existing.st_mode) ? ::fstatat(folder, place->name.c_str(), &followed, 0) == 0
                                      : (followed = existing, true));
    const mode_t mode = newMode ? *newMode : kept ? (followed.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0)
        return fail(systemError("cannot set the mode of", temporary));
    if (auto written = writeAll(fd.get(), bytes, temporary); !written)
        return fail(written.error());
    if (attribute
        && ::fsetxattr(fd.get(), attribute->name.c_str(), attribute->value.data(), attribute->value.size(), 0) != 0
        && errno != ENOTSUP)
        return fail(systemError("cannot set the attribute " + attribute->name + " of", temporary));
    if (flush && ::fsync(fd.get()) != 0)
        return fail(systemError("cannot flush", temporary));
    if (::close(fd.release()) != 0) {
        int error = errno;
        ::unlinkat(folder, temporaryEntry.c_str(), 0);
        return systemError("cannot close", temporary, error);
    }
    std::function<void(const fs::path&)> beforeRename;
    {
        std::lock_guard lock(s_hookMutex);
        beforeRename = s_beforeRename;
    }
    if (beforeRename)
        beforeRename(temporary);
    if (int error = moveIntoPlace(folder, temporaryEntry, place->name, replace); error != 0) {
        ::unlinkat(folder, temporaryEntry.c_str(), 0);
        return systemError(replace ? "cannot replace" : "cannot create", path, error);
    }
    if (flush)
        ::fsync(folder);
    return {};
}

}

bool isTemporaryName(std::string_view name)
{
    const size_t mark = name.size() - std::min(name.size(), kTemporaryMark.size() + kTemporarySuffix);
    return name.size() > 1 + kTemporaryMark.size() + kTemporarySuffix && name.front() == '.'
        && name.substr(mark, kTemporaryMark.size()) == kTemporaryMark
        && name.substr(mark + kTemporaryMark.size()).find_first_not_of(kTemporaryLetters) == std::string_view::npos;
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

Result<void> writeAtomicallyWithoutReplacing(const fs::path& path, std::span<const uint8_t> bytes,
                                             const std::optional<FileAttribute>& attribute)
{
    return writeReplacing(path, bytes, true, false, {}, attribute);
}

Result<void> writeNewFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    Result<beneath::Place> place = beneath::placeOf(path);
    if (!place)
        return makeError("cannot create " + path.string() + ": " + place.error().message, place.error().code);
    const int folder = place->folder.get();
    FileDescriptor fd(
        ::openat(folder, place->name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        return systemError("cannot create", path);
    if (auto written = writeAll(fd.get(), bytes, path); !written) {
        ::close(fd.release());
        ::unlinkat(folder, place->name.c_str(), 0);
        return written.error();
    }
    if (::close(fd.release()) != 0) {
        int error = errno;
        ::unlinkat(folder, place->name.c_str(), 0);
        return systemError("cannot close", path, error);
    }
    return {};
}

Result<FileDescriptor> openRegularFile(const fs::path& path)
{
    // Without O_NONBLOCK the open itself waits for a writer to come to a named pipe, before anything could look
    // at what was opened; a regular file reads the same either way.
    Result<FileDescriptor> fd = beneath::open(path, O_RDONLY | O_NONBLOCK);
    if (!fd)
        return fd.error();
    if (Result<void> regular = refuseAllButARegularFile(fd->get(), path); !regular)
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
    Result<FileDescriptor> fd = beneath::open(path, O_RDONLY | O_NONBLOCK);
    struct stat status;
    if (!fd)
        return makeError("cannot read the size of " + path.string() + ": " + fd.error().message, fd.error().code);
    if (::fstat(fd->get(), &status) != 0)
        return systemError("cannot read the size of", path);
    return uint64_t(status.st_size);
}

Result<FileDescriptor> openWithoutFollowing(int folder, const fs::path& name, bool folderOnly)
{
    // O_DIRECTORY would call a link "not a folder" too: the kind is asked of what was opened instead.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor fd;
    if (folder == AT_FDCWD) {
        // A path: the folders on its way beneath the home or the library are not followed either.
        Result<FileDescriptor> opened = beneath::open(name, flags);
        if (!opened)
            return opened.error();
        fd = std::move(*opened);
    } else {
        fd = FileDescriptor(::openat(folder, name.c_str(), flags));
        if (fd.get() < 0)
            return systemError("cannot open", name);
    }
    if (folderOnly) {
        struct stat status;
        if (::fstat(fd.get(), &status) != 0)
            return systemError("cannot read the attributes of", name);
        if (!S_ISDIR(status.st_mode))
            return makeError(name.string() + " is not a folder", ENOTDIR);
    }
    return fd;
}

Result<FileDescriptor> openForAppendingWithin(const fs::path& base, const fs::path& relative, int access)
{
    const fs::path normal = relative.lexically_normal();
    if (normal.empty() || normal.is_absolute() || *normal.begin() == ".." || !normal.has_filename())
        return makeError(relative.string() + " names no file below " + base.string(), EINVAL);
    Result<FileDescriptor> baseFolder = beneath::openFolder(base, beneath::Missing::Make);
    if (!baseFolder)
        return baseFolder.error();
    FileDescriptor folder = std::move(*baseFolder);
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
                return beneath::refuseLink(reached);
            return systemError("cannot open the folder", reached, error);
        }
        folder = std::move(inner);
    }
    reached /= normal.filename();
    const std::string name = normal.filename().string();
    // The file is the application's own, and what is appended goes to it alone: a link in its place, or a file
    // with a second name (a snapshot's hard link, a person's file linked in), is set aside and a file of its own
    // begun, so that nothing is appended to a file elsewhere.
    for (int attempt = 0; attempt < 8; ++attempt) {
        FileDescriptor fd(::openat(folder.get(), name.c_str(),
                                   access | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
        if (fd.get() < 0) {
            const int error = errno;
            struct stat status;
            if (error == ELOOP && ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode)) {
                if (Result<void> aside = beneath::setAsideEntry(folder.get(), name, reached, "a symbolic link"); !aside)
                    return aside.error();
                continue;
            }
            if (error == ENXIO)   // a named pipe no one reads
                return makeError(reached.string() + " is a named pipe, not a regular file", kNotARegularFile);
            return systemError("cannot open", reached, error);
        }
        if (Result<void> regular = refuseAllButARegularFile(fd.get(), reached); !regular)
            return regular.error();
        struct stat status;
        if (::fstat(fd.get(), &status) != 0)
            return systemError("cannot read the attributes of", reached);
        if (status.st_nlink == 1)
            return fd;
        // Removed meanwhile (no name), or named twice: looked at again once the second name is set aside.
        if (status.st_nlink > 1)
            if (Result<void> aside = beneath::setAsideEntry(folder.get(), name, reached, beneath::kSecondName); !aside)
                return aside.error();
    }
    return makeError("cannot append to " + reached.string() + ": it keeps being replaced", EAGAIN);
}

Result<std::vector<beneath::Entry>> folderEntries(int folder)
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
    std::vector<beneath::Entry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back(
                {std::move(name), entry->d_type == DT_UNKNOWN ? mode_t(0) : mode_t(DTTOIF(entry->d_type))});
    }
    const int error = errno;
    ::closedir(listing);
    if (error != 0)
        return systemError("cannot list", "a folder", error);
    return entries;
}

Result<std::vector<std::string>> folderEntryNames(int folder)
{
    Result<std::vector<beneath::Entry>> entries = folderEntries(folder);
    if (!entries)
        return entries.error();
    std::vector<std::string> names;
    names.reserve(entries->size());
    for (beneath::Entry& entry : *entries)
        names.push_back(std::move(entry.name));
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

namespace {

// Another volume: the file as it was opened (`status`), never grown since, is what arrives at `to`, which is free.
Result<void> copyOpenedFile(const FileDescriptor& opened, const struct stat& status, const fs::path& name,
                            const fs::path& to)
{
    Result<std::vector<uint8_t>> bytes = readOpenFile(opened.get(), uint64_t(status.st_size), name);
    if (!bytes)
        return bytes.error();
    return writeAtomicallyWithoutReplacing(to, *bytes);
}

// The two ends of a move or a link: `to` reached as every path beneath the home or the library is, and so `name`
// where it is a path rather than an entry of an open folder.
struct Ends {
    beneath::Place target;
    std::optional<beneath::Place> source;
    int folder;   // where `source` is none: the open folder holding `name`
    const fs::path* name;

    int fromFolder() const { return source ? source->folder.get() : folder; }
    const char* fromName() const { return source ? source->name.c_str() : name->c_str(); }
    int toFolder() const { return target.folder.get(); }
    const char* toName() const { return target.name.c_str(); }
};

Result<Ends> endsOf(int folder, const fs::path& name, const fs::path& to)
{
    Result<beneath::Place> target = beneath::placeOf(to);
    if (!target)
        return makeError("cannot reach " + to.string() + ": " + target.error().message, target.error().code);
    std::optional<beneath::Place> source;
    if (folder == AT_FDCWD) {
        Result<beneath::Place> place = beneath::placeOf(name);
        if (!place)
            return makeError("cannot reach " + name.string() + ": " + place.error().message, place.error().code);
        source = std::move(*place);
    }
    return Ends{std::move(*target), std::move(source), folder, &name};
}

}

Result<void> moveOpenedFile(int folder, const fs::path& name, const FileDescriptor& opened, const fs::path& to)
{
    struct stat wanted;
    if (::fstat(opened.get(), &wanted) != 0)
        return systemError("cannot read the attributes of", name);
    const Result<Ends> ends = endsOf(folder, name, to);
    if (!ends)
        return ends.error();
    if (int error = renameFileWithoutReplacing(ends->fromFolder(), ends->fromName(), ends->toFolder(), ends->toName());
        error != 0) {
        if (error != EXDEV)
            return systemError("cannot move", name, error);
        return copyOpenedFile(opened, wanted, name, to);
    }
    if (isTheFile(ends->toFolder(), ends->toName(), wanted))
        return {};
    // The entry was swapped between its opening and the rename: whatever came instead goes back, or at least
    // out of `to` (which was free: it is nothing but what came).
    if (renameFileWithoutReplacing(ends->toFolder(), ends->toName(), ends->fromFolder(), ends->fromName()) != 0)
        (void)beneath::removeTree(to);
    return makeError(name.string() + " was replaced before it was moved", ESTALE);
}

Result<void> linkOpenedFile(int folder, const fs::path& name, const FileDescriptor& opened, const fs::path& to)
{
    struct stat wanted;
    if (::fstat(opened.get(), &wanted) != 0)
        return systemError("cannot read the attributes of", name);
    const Result<Ends> ends = endsOf(folder, name, to);
    if (!ends)
        return ends.error();
    if (::linkat(ends->fromFolder(), ends->fromName(), ends->toFolder(), ends->toName(), 0) != 0) {
        if (errno != EXDEV)
            return systemError("cannot link", name);
        return copyOpenedFile(opened, wanted, name, to);
    }
    if (isTheFile(ends->toFolder(), ends->toName(), wanted))
        return {};
    // The entry was swapped between its opening and the link: `to`, made just now, names what came instead.
    ::unlinkat(ends->toFolder(), ends->toName(), 0);
    return makeError(name.string() + " was replaced before it was linked", ESTALE);
}

Result<void> removeOpenedFile(int folder, const std::string& name, const FileDescriptor& opened, const fs::path& path)
{
    struct stat wanted;
    if (::fstat(opened.get(), &wanted) != 0)
        return systemError("cannot read the attributes of", path);
    std::string aside;
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = temporaryName(name);
        const int error = renameFileWithoutReplacing(folder, name.c_str(), folder, aside.c_str());
        if (error == 0)
            break;
        if (error == ENOENT)
            return {};
        if (error != EEXIST)
            return systemError("cannot remove", path, error);
        aside.clear();
    }
    if (aside.empty())
        return systemError("cannot remove", path, EEXIST);
    if (isTheFile(folder, aside.c_str(), wanted)) {
        if (::unlinkat(folder, aside.c_str(), 0) != 0)
            return systemError("cannot remove", path);
        return {};
    }
    // Not the file that was opened: it goes back under its name (or, were that taken again meanwhile, stays beside
    // it), never removed.
    (void)renameFileWithoutReplacing(folder, aside.c_str(), folder, name.c_str());
    return makeError(path.string() + " was replaced by another file, which is left as it is", ESTALE);
}

Result<void> renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (Result<void> renamed = beneath::rename(from, to, beneath::Replace::No); !renamed)
        return renamed;
    if (Result<FileDescriptor> folder =
            beneath::openFolder(to.parent_path().empty() ? fs::path(".") : to.parent_path());
        folder)
        ::fsync(folder->get());
    return {};
}

namespace {

// The sizes of the regular files in the open folder and the folders below it (and the folders' own, when `count`
// says so), links not followed; a file of several names counts once, at the first name met (`named` holds those met
// so far).
Result<uint64_t> sizeOfOpenFolder(int folder, const fs::path& path, int depth, const FolderSizeCount& count,
                                  std::set<std::pair<dev_t, ino_t>>& named)
{
    constexpr int deepestTree = 256;
    if (count.stopped && count.stopped())
        return makeError("stopped counting the size of " + path.string(), ECANCELED);
    Result<std::vector<beneath::Entry>> entries = beneath::listOpen(folder, path);
    if (!entries)
        return entries.error();
    uint64_t total = 0;
    for (const beneath::Entry& entry : *entries) {
        // An entry that vanishes while the tree is walked counts for nothing.
        if (entry.isRegularFile()) {
            struct stat status;
            if (::fstatat(folder, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && (status.st_nlink <= 1 || named.insert({status.st_dev, status.st_ino}).second))
                total += uint64_t(status.st_size);
        } else if (entry.isFolder() && depth < deepestTree) {
            FileDescriptor inner(::openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.get() < 0)
                continue;
            struct stat status;
            if (count.folders && ::fstat(inner.get(), &status) == 0)
                total += uint64_t(status.st_size);
            Result<uint64_t> size = sizeOfOpenFolder(inner.get(), path / entry.name, depth + 1, count, named);
            if (!size && size.error().code == ECANCELED)
                return size.error();
            if (size)
                total += *size;
        }
    }
    return total;
}

}

Result<fs::path> setAside(const fs::path& path)
{
    // "20240305T140709Z": a suffix that sorts by time.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    fs::path aside = path;
    aside += std::string(".corrupt-") + stamp;
    for (int n = 2;; ++n) {
        Result<void> moved = renameWithoutReplacing(path, aside);
        if (moved)
            return aside;
        if (moved.error().code != EEXIST)
            return moved.error();
        aside = path;
        aside += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
    }
}

Result<uint64_t> folderSize(const fs::path& folder, const FolderSizeCount& count)
{
    Result<FileDescriptor> opened = beneath::openFolder(folder);
    if (!opened) {
        if (opened.error().code == ENOTDIR)
            return makeError(folder.string() + " is not a folder", ENOTDIR);
        return opened.error();
    }
    std::set<std::pair<dev_t, ino_t>> named;
    return sizeOfOpenFolder(opened->get(), folder, 0, count, named);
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
    const fs::path normalBase = fs::absolute(base).lexically_normal();
    fs::path normal = fs::absolute(target).lexically_normal();
    if (!normal.has_filename())
        normal = normal.parent_path();
    fs::path cleanBase = normalBase.has_filename() ? normalBase : normalBase.parent_path();
    if (!isStrictlyInside(normal, cleanBase))
        return makeError("refusing to remove " + target.string() + ": it is not inside " + base.string(), EPERM);
    // The base is reached as any folder is (beneath a root, without following a link), and the way from it to the
    // target follows none either, whatever the base is.
    Result<FileDescriptor> folder = beneath::openFolder(cleanBase);
    if (!folder)
        return folder.error().code == ENOENT ? Result<void>() : Result<void>(folder.error());
    const fs::path relative = normal.lexically_relative(cleanBase);
    fs::path reached = cleanBase;
    for (const fs::path& part : relative.parent_path()) {
        reached /= part;
        FileDescriptor inner(::openat(folder->get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.get() < 0) {
            if (errno == ENOENT)
                return {};
            struct stat status;
            if ((errno == ELOOP || errno == ENOTDIR)
                && ::fstatat(folder->get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(status.st_mode))
                    return beneath::refuseLink(reached);
                return makeError("refusing to remove " + target.string() + ": " + reached.string() + " is not a folder",
                                 ENOTDIR);
            }
            return systemError("cannot open the folder", reached);
        }
        *folder = std::move(inner);
    }
    return beneath::removeTreeIn(folder->get(), normal.filename().string(), normal);
}

void setBeforeRenameHookForTesting(std::function<void(const fs::path&)> hook)
{
    std::lock_guard lock(s_hookMutex);
    s_beforeRename = std::move(hook);
}

}
