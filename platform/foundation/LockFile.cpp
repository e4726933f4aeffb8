/*
 * Opens the lock file through its parent folder's handle from beneath::placeOf. Whenever something
 * other than a regular file holds the name, it is set aside and the open is retried.
 */
#include "platform/foundation/LockFile.h"

#include "platform/foundation/Beneath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace lockfile {

namespace {

// Whatever was met is set aside at most this many times (another process putting things back) before giving up.
constexpr int mostAttempts = 8;

Error failure(const std::filesystem::path& file, int error)
{
    return makeError("cannot open the lock file " + file.string() + ": " + std::strerror(error), error);
}

}

Result<files::FileDescriptor> open(const std::filesystem::path& file)
{
    Result<beneath::Place> place = beneath::placeOf(file);
    if (!place)
        return place.error();
    const int folder = place->folder.get();
    const char* name = place->name.c_str();
    // Each round either returns or sets aside one entry; after mostAttempts rounds the open fails
    // with EAGAIN.
    for (int attempt = 0; attempt < mostAttempts; ++attempt) {
        files::FileDescriptor fd(
            ::openat(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
        // Saved at once, because the fstat or fstatat below may overwrite errno.
        const int error = errno;
        struct stat status;
        // When opened, the file itself is examined; when not, the entry is examined without
        // following a link.
        if (fd.get() >= 0 ? ::fstat(fd.get(), &status) != 0
                          : ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(file, fd.get() >= 0 ? errno : error);
        if (fd.get() >= 0 && S_ISREG(status.st_mode))
            return fd;
        // ELOOP (a link under O_NOFOLLOW), EISDIR and ENXIO come from an entry that setting aside
        // can clear; any other error fails at once.
        if (fd.get() < 0 && error != ELOOP && error != EISDIR && error != ENXIO)
            return failure(file, error);
        const char* what = S_ISLNK(status.st_mode) ? "a symbolic link"
            : S_ISDIR(status.st_mode)              ? "a folder"
                                                   : "no regular file";
        if (Result<void> aside = beneath::setAsideEntry(folder, place->name, file, what); !aside)
            return aside.error();
    }
    return failure(file, EAGAIN);
}

}
