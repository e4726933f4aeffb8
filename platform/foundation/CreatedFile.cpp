/*
 * Creates a file inside a folder reached once through beneath::placeOf, and keeps both that folder
 * and the file's descriptor. Cutting, moving and removing later act on the entry in that same
 * folder and check it against the open descriptor.
 */
#include "platform/foundation/CreatedFile.h"

#include "platform/foundation/FileUtil.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The default argument reads errno at the call, so no other system call may come between the
// failure and this call. A message reads, for example, "cannot create /x/a.mov: File exists".
Error systemError(const std::string& what, const fs::path& path, int error = errno)
{
    return makeError(what + " " + path.string() + ": " + std::error_code(error, std::generic_category()).message(),
                     error);
}

}

Result<CreatedFile> CreatedFile::create(const fs::path& path, int access, mode_t mode)
{
    Result<beneath::Place> place = beneath::placeOf(path);
    if (!place)
        return makeError("cannot create " + path.string() + ": " + place.error().message, place.error().code);
    // O_EXCL takes no link in the file's place either: its name is taken.
    files::FileDescriptor fd(::openat(place->folder.get(), place->name.c_str(),
                                      access | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return systemError("cannot create", path);
    // A file system without these locks leaves it unheld.
    (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
    return CreatedFile(std::move(*place), std::move(fd));
}

Result<void> CreatedFile::cut(uint64_t length) const
{
    if (::ftruncate(m_fd.get(), off_t(length)) != 0)
        return systemError("cannot cut", path());
    return {};
}

Result<void> CreatedFile::moveTo(const fs::path& to) const
{
    // The folder and name are the ones kept from create, so a path changed since then does not
    // redirect the move.
    return files::moveOpenedFile(m_place.folder.get(), m_place.name, m_fd, to);
}

Result<void> CreatedFile::remove() const
{
    return files::removeOpenedFile(m_place.folder.get(), m_place.name, m_fd, path());
}
