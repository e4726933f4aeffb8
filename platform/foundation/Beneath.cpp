/*
 * Opens and changes entries through open folder descriptors. A path inside one of paths::roots()
 * is reached beneath the deepest root holding it without following any symbolic link; a path
 * outside every root, and each root itself, is opened plainly. placeOf resolves a path to its
 * parent folder's descriptor and final name, and each operation then acts with an *at call on that
 * pair. A link met where the application keeps its own entries is refused with ELOOP or renamed
 * aside, and each is warned of once per entry. erase renames an entry to a hidden erased name
 * before removing it, and finishErasing removes such leftovers later.
 */
#include "platform/foundation/Beneath.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using files::FileDescriptor;

namespace beneath {

namespace {

// Keys of warnings already logged, kept for the life of the process.
std::mutex s_toldMutex;   // guards s_told
std::set<std::string> s_told;

// The message ends with the error's text, and the code travels with it. errno is read where the
// call is made, so callers that have made other calls since pass the saved code.
Error systemError(const std::string& what, const fs::path& path, int error = errno)
{
    return makeError(what + " " + path.string() + ": " + std::error_code(error, std::generic_category()).message(),
                     error);
}

// What is told of an entry, once each: that it was met and left alone, or that it was set aside.
enum class Told { Met, SetAside };

// Said once for each entry and each thing told of it, however often the application comes back to it: the entry is
// known by its path and what it is (a link put there again is another), as `status` tells, or as the path's entry is
// now.
void tellOnce(Told told, const fs::path& path, const std::string& message, const struct stat* status = nullptr)
{
    // Zeroed, so a failed lstat gives a key of zeros rather than stray values.
    struct stat now {};
    if (!status) {
        ::lstat(path.c_str(), &now);
        status = &now;
    }
    // The key joins path, kind told, device, inode and change time, as "/r/x\n0:66:12:5.7"; an
    // entry removed and made again differs in inode or change time and so is told again.
    const std::string key = path.string() + "\n" + std::to_string(int(told)) + ":" + std::to_string(status->st_dev)
        + ":" + std::to_string(status->st_ino) + ":" + std::to_string(status->st_ctim.tv_sec) + "."
        + std::to_string(status->st_ctim.tv_nsec);
    {
        std::lock_guard lock(s_toldMutex);
        // insert fails on a duplicate key, meaning the entry was already told.
        if (!s_told.insert(key).second)
            return;
    }
    zlog::warning(message);
}

}

// Warns once that the link was left alone and gives an ELOOP error for the caller to return.
Error refuseLink(const fs::path& path)
{
    tellOnce(Told::Met, path, path.string() + kLinkLeftAlone);
    return makeError(path.string() + " is a symbolic link, which the application does not follow", ELOOP);
}

namespace {

struct Root {
    fs::path root;
    fs::path relative;   // empty for the root itself
};

// Absolute and lexically normal, with a trailing separator dropped: "/a/b/" becomes "/a/b" while
// "/" stays. An error from fs::absolute is ignored.
fs::path normalAbsolute(const fs::path& path)
{
    std::error_code ignored;
    fs::path normal = fs::absolute(path, ignored).lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

// The deepest root holding `path` and the way from it; none for a path in neither.
std::optional<Root> rootOf(const fs::path& path)
{
    const fs::path normal = normalAbsolute(path);
    std::optional<Root> found;
    for (const fs::path& given : paths::roots()) {
        const fs::path root = normalAbsolute(given);
        // Only roots equal to the path or strictly holding it count.
        if (normal != root && !files::isStrictlyInside(normal, root))
            continue;
        // Nested roots pick the deepest: with roots /d and /d/app, /d/app/x gives root /d/app and
        // relative x.
        if (!found || files::isStrictlyInside(root, found->root))
            found = Root{root, normal == root ? fs::path() : normal.lexically_relative(root)};
    }
    return found;
}

Result<FileDescriptor> openPlainFolder(const fs::path& path, Missing missing)
{
    // No confinement here: links anywhere on the path are followed.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Anything but Fail makes the whole missing chain, then opens again.
    if (fd.get() < 0 && errno == ENOENT && missing != Missing::Fail) {
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            return makeError("cannot make the folder " + path.string() + ": " + error.message(), error.value());
        fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (fd.get() < 0)
        return systemError("cannot open the folder", path);
    return fd;
}

// Renames what stands in the place of an own folder or file aside, never replacing anything: a link is renamed
// itself, so what it points to is not touched.
Result<void> setAsideIn(int folder, const std::string& name, const fs::path& path, const char* what, const char* own)
{
    // Known by what it was before the rename: once aside, its name holds nothing, or what comes next.
    struct stat before {};
    ::fstatat(folder, name.c_str(), &before, AT_SYMLINK_NOFOLLOW);
    // Names tried are name.set-aside, then name.set-aside-2 up to -100; RENAME_NOREPLACE makes a
    // taken name fail with EEXIST instead of being overwritten.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside = name + ".set-aside" + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0) {
            // Told once for the entry set aside, even where a read told it left alone before.
            tellOnce(Told::SetAside, path,
                     path.string() + " was " + what + " where the application keeps its own " + own + ": set aside as "
                         + aside + ", nothing it holds or points to touched",
                     &before);
            return {};
        }
        if (errno != EEXIST)
            return systemError("cannot set aside", path);
    }
    return makeError("cannot set aside " + path.string() + ": every name beside it is taken", EEXIST);
}

// The folder `relative` below the open root, walked a name at a time.
Result<FileDescriptor> walk(FileDescriptor folder, const fs::path& root, const fs::path& relative, Missing missing)
{
    fs::path reached = root;
    // Each part is opened relative to the folder reached so far with O_NOFOLLOW, so no link on the
    // way can redirect the walk.
    for (const fs::path& part : relative) {
        if (part == ".")
            continue;
        reached /= part;
        // A .. part is refused with EXDEV rather than resolved, since it could leave the root.
        if (part == "..")
            return makeError(reached.string() + " leads out of " + root.string(), EXDEV);
        FileDescriptor inner;
        // Up to 8 tries per part absorb races: a folder made, removed, swapped or set aside
        // meanwhile.
        for (int attempt = 0; attempt < 8 && inner.get() < 0; ++attempt) {
            inner =
                FileDescriptor(::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.get() >= 0)
                break;
            const int error = errno;
            if (error == ENOENT && missing != Missing::Fail) {
                // EEXIST means another made it meanwhile; either way the next try opens it.
                if (::mkdirat(folder.get(), part.c_str(), 0755) != 0 && errno != EEXIST)
                    return systemError("cannot make the folder", reached);
                continue;
            }
            // ELOOP or ENOTDIR means the part is a link or not a folder, which is looked at below.
            if (error != ELOOP && error != ENOTDIR)
                return systemError("cannot open the folder", reached, error);
            struct stat status;
            if (::fstatat(folder.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;   // gone meanwhile: look again
                return systemError("cannot open the folder", reached);
            }
            // MakeOwn renames a file or link in the way aside and tries again, so the next try
            // makes a fresh folder.
            if (missing == Missing::MakeOwn && !S_ISDIR(status.st_mode)) {
                if (Result<void> aside = setAsideIn(folder.get(), part.string(), reached,
                                                    S_ISLNK(status.st_mode) ? "a symbolic link" : "a file", "folder");
                    !aside)
                    return aside.error();
                continue;
            }
            if (S_ISLNK(status.st_mode))
                return refuseLink(reached);
            if (!S_ISDIR(status.st_mode))
                return makeError(reached.string() + " is not a folder", ENOTDIR);
        }
        // Every try raced, which is reported as EAGAIN.
        if (inner.get() < 0)
            return systemError("cannot open the folder", reached, EAGAIN);
        folder = std::move(inner);
    }
    return folder;
}

// The folder `relative` below the root, in one call where the kernel resolves beneath a folder itself.
Result<FileDescriptor> openBeneath(const fs::path& root, const fs::path& relative, Missing missing)
{
    // The root itself is opened plainly, links to it followed, and made when missing unless
    // missing is Fail.
    Result<FileDescriptor> rootFolder = openPlainFolder(root, missing);
    if (!rootFolder || relative.empty())
        return rootFolder;
    // openat2 is tried only when nothing is to be made: RESOLVE_BENEATH refuses any escape from
    // the root and RESOLVE_NO_SYMLINKS any link on the way.
    if (missing == Missing::Fail) {
        open_how how{};
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFolder->get(), relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return FileDescriptor(int(fd));
        // A link on the way is named by the walk; a kernel without openat2 (or a filter refusing it) walks too.
        if (errno != ELOOP && errno != ENOSYS && errno != EPERM && errno != EXDEV && errno != EAGAIN
            && errno != ENOTDIR)
            return systemError("cannot open the folder", root / relative);
    }
    // The walk also makes missing folders, which openat2 cannot.
    return walk(std::move(*rootFolder), root, relative, missing);
}

Result<FileDescriptor> openFolderOf(const fs::path& path, Missing missing)
{
    if (std::optional<Root> root = rootOf(path))
        return openBeneath(root->root, root->relative, missing);
    return openPlainFolder(path, missing);
}

// Said before each removal of an erase: a test's kill at every step.
using StepHook = std::function<void(const fs::path&)>;

Result<void> removeEntry(int folder, const std::string& name, const fs::path& path, int depth,
                         const StepHook* step = nullptr)
{
    // Depth limit on recursion: a tree deeper than 256 folders is refused with ELOOP.
    constexpr int deepestTree = 256;
    int error = 0;
    // Up to 20 passes retry when the entry is swapped, or the folder gains entries, meanwhile.
    for (int pass = 0; pass < 20; ++pass) {
        if (step && *step)
            (*step)(path);
        // unlink comes first: a file or link goes at once, and ENOENT counts as done.
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
            return {};
        // EISDIR or EPERM may mean a folder, which is emptied below; any other error ends the
        // removal.
        if (errno != EISDIR && errno != EPERM)
            return systemError("cannot remove", path);
        // O_NOFOLLOW keeps a link swapped in meanwhile from being opened as the folder.
        FileDescriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.get() < 0) {
            if (errno == ENOENT)
                return {};
            if (errno == ELOOP || errno == ENOTDIR)
                continue;   // swapped for a link or a file meanwhile: removed as one on the next pass
            return systemError("cannot open the folder", path);
        }
        if (depth >= deepestTree)
            return makeError(
                "cannot remove " + path.string() + ": folders nested deeper than any the application makes", ELOOP);
        Result<std::vector<std::string>> names = files::folderEntryNames(inner.get());
        if (!names)
            return systemError("cannot list", path, names.error().code);
        // Children are named through the open folder, so a rename of its path meanwhile does not
        // redirect them.
        for (const std::string& entry : *names)
            if (Result<void> removed = removeEntry(inner.get(), entry, path / entry, depth + 1, step); !removed)
                return removed;
        if (step && *step)
            (*step)(path);
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return {};
        error = errno;
        // ENOTEMPTY or EEXIST means entries appeared after the listing, so another pass lists and
        // removes again.
        if (error != ENOTEMPTY && error != EEXIST)
            break;
    }
    return systemError("cannot remove", path, error);
}

}

Result<void> setAsideLink(const Place& place)
{
    return setAsideIn(place.folder.get(), place.name, place.path, "a symbolic link", "file");
}

Result<void> setAsideEntry(int folder, const std::string& name, const fs::path& path, const char* what)
{
    return setAsideIn(folder, name, path, what, "file");
}

// Example: with root /d, /d/app/log gives the folder /d/app opened beneath /d, name log and
// confined true; /tmp/x gives /tmp opened plainly and confined false.
Result<Place> placeOf(const fs::path& path, Missing missing)
{
    const fs::path normal = normalAbsolute(path);
    const std::string name = normal.filename().string();
    // A path whose last part is empty, . or .. names no entry, so it gets EINVAL.
    if (name.empty() || name == "." || name == "..")
        return makeError(path.string() + " names no entry of a folder", EINVAL);
    std::optional<Root> root = rootOf(normal);
    if (root && root->relative.empty())
        root.reset();   // the root itself is the user's to give, and so is the folder holding it
    Result<FileDescriptor> folder = root ? openBeneath(root->root, root->relative.parent_path(), missing)
                                         : openPlainFolder(normal.parent_path(), missing);
    if (!folder)
        return folder.error();
    return Place{std::move(*folder), name, path, root.has_value()};
}

Result<FileDescriptor> openFolder(const fs::path& path, Missing missing) { return openFolderOf(path, missing); }

// Beneath a root, any file or link in the way fails this call; makeOwnFolder instead sets such an
// entry aside.
Result<void> makeFolders(const fs::path& path)
{
    Result<FileDescriptor> made = openFolderOf(path, Missing::Make);
    if (!made)
        return made.error();
    return {};
}

Result<void> makeOwnFolder(const fs::path& path)
{
    Result<FileDescriptor> made = openFolderOf(path, Missing::MakeOwn);
    if (!made)
        return made.error();
    return {};
}

Result<void> makeFolder(const fs::path& path, mode_t mode)
{
    Result<Place> place = placeOf(path);
    if (!place)
        return place.error();
    // mkdirat fails with EEXIST where the name is taken.
    if (::mkdirat(place->folder.get(), place->name.c_str(), mode) != 0)
        return systemError("cannot make the folder", path);
    return {};
}

Result<FileDescriptor> open(const fs::path& path, int flags, mode_t mode)
{
    Result<Place> place = placeOf(path);
    if (!place)
        return place.error();
    // Beneath a root, the last part is not followed either.
    if (place->confined)
        flags |= O_NOFOLLOW;
    FileDescriptor fd(::openat(place->folder.get(), place->name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode));
    if (fd.get() < 0) {
        const int error = errno;
        struct stat status;
        // ELOOP from a link at the name is reported as such; when confined, the link is warned of
        // once as left alone.
        if (error == ELOOP && ::fstatat(place->folder.get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode)) {
            if (place->confined)
                return refuseLink(path);
            return makeError(path.string() + " is a symbolic link", ELOOP);
        }
        return systemError("cannot open", path, error);
    }
    return fd;
}

Result<struct stat> status(const fs::path& path)
{
    // A root itself is looked at following any link to it; every other path is looked at without
    // following its last part.
    if (std::optional<Root> root = rootOf(path); root && root->relative.empty()) {
        struct stat status;   // a root is taken as given, a link to it followed
        if (::stat(path.c_str(), &status) != 0)
            return systemError("cannot read the attributes of", path);
        return status;
    }
    Result<Place> place = placeOf(path);
    if (!place)
        return place.error();
    struct stat status;
    if (::fstatat(place->folder.get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return systemError("cannot read the attributes of", path);
    return status;
}

// Any failure, a denied permission included, counts as absent.
bool exists(const fs::path& path) { return beneath::status(path).ok(); }

Result<void> rename(const fs::path& from, const fs::path& to, Replace replace)
{
    Result<Place> source = placeOf(from);
    if (!source)
        return source.error();
    Result<Place> target = placeOf(to);
    if (!target)
        return target.error();
    const int fromFolder = source->folder.get();
    const int toFolder = target->folder.get();
    const char* fromName = source->name.c_str();
    const char* toName = target->name.c_str();
    // Replace::Yes overwrites whatever is at the target.
    if (replace == Replace::Yes) {
        if (::renameat(fromFolder, fromName, toFolder, toName) != 0)
            return systemError("cannot move " + from.string() + " to", to);
        return {};
    }
    if (::renameat2(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL or ENOSYS means the file system lacks RENAME_NOREPLACE, so the move is done another
    // way below.
    if (errno != EINVAL && errno != ENOSYS)
        return systemError("cannot move " + from.string() + " to", to);
    // A file system without the no-replace rename: a hard link, or a new folder, fails just as well when `to`
    // exists.
    struct stat status;
    if (::fstatat(fromFolder, fromName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return systemError("cannot move", from);
    if (!S_ISDIR(status.st_mode)) {
        // linkat fails with EEXIST where the target is taken; once linked, the old name is
        // unlinked, which moves the file.
        if (::linkat(fromFolder, fromName, toFolder, toName, 0) != 0)
            return systemError("cannot move " + from.string() + " to", to);
        ::unlinkat(fromFolder, fromName, 0);
        return {};
    }
    // Making an empty folder claims the name or fails if it is taken. renameat may then replace
    // that empty folder with the source, and on failure the empty folder is removed again.
    if (::mkdirat(toFolder, toName, 0700) != 0)
        return systemError("cannot move " + from.string() + " to", to);
    if (::renameat(fromFolder, fromName, toFolder, toName) != 0) {
        const int error = errno;
        ::unlinkat(toFolder, toName, AT_REMOVEDIR);
        return systemError("cannot move " + from.string() + " to", to, error);
    }
    return {};
}

Result<void> link(const fs::path& existing, const fs::path& added)
{
    Result<Place> source = placeOf(existing);
    if (!source)
        return source.error();
    Result<Place> target = placeOf(added);
    if (!target)
        return target.error();
    // Flags 0: a link at existing is linked itself, not followed.
    if (::linkat(source->folder.get(), source->name.c_str(), target->folder.get(), target->name.c_str(), 0) != 0)
        return systemError("cannot link " + existing.string() + " as", added);
    return {};
}

Result<void> remove(const fs::path& path)
{
    Result<Place> place = placeOf(path);
    // A missing parent (ENOENT) counts as already removed.
    if (!place)
        return place.error().code == ENOENT ? Result<void>() : Result<void>(place.error());
    // A link where the application's own file was is not the application's to remove: it goes aside instead.
    struct stat status;
    if (place->confined && ::fstatat(place->folder.get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(status.st_mode))
        return setAsideLink(*place);
    // A file or link goes by unlink; a folder goes only when empty, by the AT_REMOVEDIR call
    // below.
    if (::unlinkat(place->folder.get(), place->name.c_str(), 0) == 0 || errno == ENOENT)
        return {};
    if (errno != EISDIR && errno != EPERM)
        return systemError("cannot remove", path);
    if (::unlinkat(place->folder.get(), place->name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return {};
    return systemError("cannot remove", path);
}

Result<void> removeTree(const fs::path& path)
{
    Result<Place> place = placeOf(path);
    if (!place)
        return place.error().code == ENOENT ? Result<void>() : Result<void>(place.error());
    return removeTreeIn(place->folder.get(), place->name, path);
}

// Removes depth first, then syncs the folder so the removal lasts.
Result<void> removeTreeIn(int folder, const std::string& name, const fs::path& path)
{
    if (Result<void> removed = removeEntry(folder, name, path, 0); !removed)
        return removed;
    ::fsync(folder);
    return {};
}

namespace {

constexpr char kErasedSuffix[] = ".erased";

std::mutex s_eraseHookMutex;   // guards s_eraseHook
StepHook s_eraseHook;

// Copied under the lock, so the hook runs without it.
StepHook eraseHook()
{
    std::lock_guard lock(s_eraseHookMutex);
    return s_eraseHook;
}

}

// Matches the names erase makes: .name.erased, or .name.erased-N with digits. ".a.erased-3"
// matches. ".erased" does not, since the suffix must start at index 2 or later, and neither does
// ".a.erased-".
bool isErasedName(const std::string& name)
{
    if (!name.starts_with('.'))
        return false;
    const size_t suffix = name.rfind(kErasedSuffix);
    if (suffix == std::string::npos || suffix < 2)
        return false;
    const std::string_view rest = std::string_view(name).substr(suffix + std::strlen(kErasedSuffix));
    if (rest.empty())
        return true;
    return rest.size() >= 2 && rest[0] == '-'
        && std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<void> erase(const fs::path& path)
{
    Result<Place> place = placeOf(path);
    if (!place)
        return place.error().code == ENOENT ? Result<void>() : Result<void>(place.error());
    struct stat status;
    if (::fstatat(place->folder.get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Result<void>() : systemError("cannot erase", path);
    // A link is never erased through: when confined it is set aside; otherwise the call fails with
    // ELOOP.
    if (S_ISLNK(status.st_mode))
        return place->confined ? setAsideLink(*place) : systemError("cannot erase", path, ELOOP);
    const StepHook step = eraseHook();
    std::string erased;
    for (int attempt = 1;; ++attempt) {
        if (attempt > 100)
            return makeError("cannot erase " + path.string() + ": every erased name beside it is taken", EEXIST);
        // Hidden names tried are .name.erased, then .name.erased-2 up to -100, with
        // RENAME_NOREPLACE so nothing is overwritten.
        erased = "." + place->name + kErasedSuffix + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        if (step)
            step(path);
        if (::renameat2(place->folder.get(), place->name.c_str(), place->folder.get(), erased.c_str(), RENAME_NOREPLACE)
            == 0)
            break;
        // ENOENT means the entry went meanwhile, leaving nothing to erase.
        if (errno == ENOENT)
            return {};
        if (errno != EEXIST)
            return systemError("cannot erase", path);
    }
    // The rename lasts before anything is removed: a power cut never brings back part of what was erased.
    ::fsync(place->folder.get());
    const fs::path erasedPath = path.parent_path() / erased;
    // A failed removal is logged but the erase still succeeds: the entry is already gone from its
    // name, and finishErasing removes the rest.
    if (Result<void> removed = removeEntry(place->folder.get(), erased, erasedPath, 0, &step); !removed)
        zlog::error("erased ", path.string(),
                    ", but cannot remove it yet (the next start will): ", removed.error().message);
    return {};
}

// Removes every entry of the folder that has an erased name and is not a link, logging each
// failure and going on; returns the names removed.
Result<std::vector<std::string>> finishErasing(const fs::path& folder)
{
    Result<FileDescriptor> opened = openFolderOf(folder, Missing::Fail);
    if (!opened)
        return opened.error();
    Result<std::vector<Entry>> entries = listOpen(opened->get(), folder);
    if (!entries)
        return entries.error();
    std::vector<std::string> removed;
    for (const Entry& entry : *entries) {
        if (!isErasedName(entry.name) || entry.isLink())
            continue;
        if (Result<void> gone = removeEntry(opened->get(), entry.name, folder / entry.name, 0); !gone)
            zlog::error("cannot finish erasing ", (folder / entry.name).string(), ": ", gone.error().message);
        else
            removed.push_back(entry.name);
    }
    // Synced only when something was removed.
    if (!removed.empty())
        ::fsync(opened->get());
    return removed;
}

void setEraseStepHookForTesting(std::function<void(const fs::path&)> hook)
{
    std::lock_guard lock(s_eraseHookMutex);
    s_eraseHook = std::move(hook);
}

Result<void> chmod(const fs::path& path, mode_t mode)
{
    Result<Place> place = placeOf(path);
    if (!place)
        return place.error();
    // O_NONBLOCK keeps the open from waiting on a FIFO. When confined, O_NOFOLLOW refuses a link
    // at the name, and the mode is set on the opened descriptor itself.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (place->confined ? O_NOFOLLOW : 0);
    FileDescriptor fd(::openat(place->folder.get(), place->name.c_str(), flags));
    if (fd.get() < 0) {
        if (errno == ELOOP && place->confined)
            return refuseLink(path);
        return systemError("cannot open", path);
    }
    if (::fchmod(fd.get(), mode) != 0)
        return systemError("cannot set the mode of", path);
    return {};
}

Result<std::vector<Entry>> listOpen(int folder, const fs::path& path)
{
    Result<std::vector<Entry>> entries = files::folderEntries(folder);
    if (!entries)
        return systemError("cannot list", path, entries.error().code);
    // The kind the folder notes is the one a look at the entry gives (a library of 100,000 photos is listed without
    // as many looks); the entry is looked at where the file system notes none.
    for (Entry& entry : *entries) {
        struct stat status;
        // Type 0 means the folder noted no kind; a failed look, as for an entry gone meanwhile,
        // leaves it 0.
        if (entry.type == 0 && ::fstatat(folder, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            entry.type = mode_t(status.st_mode & S_IFMT);
    }
    std::erase_if(*entries, [](const Entry& entry) { return entry.type == 0; });   // gone meanwhile
    return entries;
}

Result<std::vector<Entry>> list(const fs::path& path)
{
    Result<FileDescriptor> folder = openFolderOf(path, Missing::Fail);
    if (!folder)
        return folder.error();
    return listOpen(folder->get(), path);
}

}
