/*
 * Keeps at most one hold per home folder in each process. take first looks in s_held for a live
 * hold on the folder's device and inode and shares it; otherwise it opens the lock file, tries an
 * exclusive flock that does not wait, writes this process's number into the file and records a
 * weak pointer to the new hold. s_mutex orders take and heldOn over s_held. Once the last owner
 * drops a HomeLock, its descriptor goes and the lock with it.
 */
#include "platform/foundation/HomeLock.h"

#include "platform/foundation/LockFile.h"
#include "platform/foundation/Log.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The holds this process has, by the home's folder: known by what it is, however its path is spelt.
struct Held {
    dev_t device;
    ino_t inode;
    // Weak, so the registry never keeps a lock alive after its owners let it go.
    std::weak_ptr<HomeLock> hold;
};

std::mutex s_mutex;   // guards s_held
std::vector<Held> s_held;

// A process's number, as written in the lock file, is a few digits.
constexpr size_t longestHolderText = 32;

// The home's folder as it is reached (a link given as the home followed: that is the person's choice): none when it
// cannot be looked at.
std::optional<struct stat> folderOf(const fs::path& home)
{
    struct stat status;
    if (::stat(home.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return status;
}

// The caller holds s_mutex; expired entries are passed over.
std::shared_ptr<HomeLock> heldLocked(const struct stat& folder)
{
    for (const Held& held : s_held)
        if (held.device == folder.st_dev && held.inode == folder.st_ino)
            if (std::shared_ptr<HomeLock> hold = held.hold.lock())
                return hold;
    return nullptr;
}

// Who holds the lock, as its holder wrote it.
std::string holderOf(int file)
{
    char text[longestHolderText] = {};
    // At most 31 bytes are read, so the buffer stays NUL-terminated; a failed read returns -1 and
    // the loop takes no digits. Only leading digits count: "123\n" gives "process 123".
    const ssize_t read = ::pread(file, text, sizeof text - 1, 0);
    std::string digits;
    for (ssize_t i = 0; i < read && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        digits += text[i];
    return digits.empty() ? "a process that has not written its number yet" : "process " + digits;
}

void writeHolder(int file, const fs::path& lockFile)
{
    const std::string text = std::to_string(::getpid()) + "\n";
    // Truncating first keeps a shorter number from leaving old trailing digits behind; a failure
    // here is only logged and the hold is still kept.
    if (::ftruncate(file, 0) != 0 || ::pwrite(file, text.data(), text.size(), 0) != ssize_t(text.size()))
        zlog::warning("the home's lock ", lockFile.string(), " does not name its process: ", std::strerror(errno));
}

}

Result<std::shared_ptr<HomeLock>> HomeLock::take(const fs::path& home)
{
    std::lock_guard lock(s_mutex);
    const std::optional<struct stat> folder = folderOf(home);
    // A folder that cannot be looked at is neither matched here nor recorded below.
    if (folder)
        if (std::shared_ptr<HomeLock> hold = heldLocked(*folder))
            return hold;
    const fs::path lockFile = home / fileName;
    Result<files::FileDescriptor> opened = lockfile::open(lockFile);
    if (!opened) {
        zlog::warning("the home ", home.string(), " is not locked, so a second copy of the application is not kept ",
                      "from it: ", opened.error().message);
        return std::shared_ptr<HomeLock>(new HomeLock(files::FileDescriptor()));
    }
    int locked;
    // Retried only when interrupted by a signal; any other failure leaves errno for the checks
    // that follow.
    while ((locked = ::flock(opened->get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (locked != 0 && errno == EWOULDBLOCK)
        return makeError("the home " + home.string() + " is in use by another copy of the application, "
                             + holderOf(opened->get()),
                         EWOULDBLOCK);
    if (locked != 0) {
        zlog::warning("the home ", home.string(), " is not locked, so a second copy of the application is not kept ",
                      "from it: ", std::strerror(errno));
        return std::shared_ptr<HomeLock>(new HomeLock(files::FileDescriptor()));
    }
    writeHolder(opened->get(), lockFile);
    std::shared_ptr<HomeLock> hold(new HomeLock(std::move(*opened)));
    if (folder) {
        // Expired entries are pruned only here, on a successful take.
        std::erase_if(s_held, [](const Held& held) { return held.hold.expired(); });
        s_held.push_back({folder->st_dev, folder->st_ino, hold});
    }
    return hold;
}

std::shared_ptr<HomeLock> HomeLock::heldOn(const fs::path& home)
{
    std::lock_guard lock(s_mutex);
    const std::optional<struct stat> folder = folderOf(home);
    return folder ? heldLocked(*folder) : nullptr;
}
