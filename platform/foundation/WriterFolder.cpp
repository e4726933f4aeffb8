#include "platform/foundation/WriterFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLockName[] = ".writer";
// Names taken meanwhile by another process are passed over a few times before giving up.
constexpr int kAttempts = 8;

// The number of files a folder holds, its lock left out.
int fileCount(const fs::path& folder)
{
    int count = 0;
    if (Result<std::vector<beneath::Entry>> entries = beneath::list(folder); entries)
        for (const beneath::Entry& entry : *entries)
            count += entry.name != kLockName;
    return count;
}

// A random name for a folder being made: `prefix` and six letters or digits.
std::string randomName(const std::string& prefix)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = prefix;
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}
}

std::unique_ptr<WriterFolder> WriterFolder::make(const fs::path& parent, const std::string& prefix)
{
    // The writers' folders are the application's own: a link in the place of one is set aside, never written
    // through. Every step below acts in the folder opened here.
    if (Result<void> made = beneath::makeOwnFolder(parent); !made) {
        zlog::error("writer folder: cannot make ", parent.string(), ": ", made.error().message);
        return nullptr;
    }
    Result<files::FileDescriptor> opened = beneath::openFolder(parent);
    if (!opened) {
        zlog::error("writer folder: cannot open ", parent.string(), ": ", opened.error().message);
        return nullptr;
    }
    const int folder = opened->get();
    // The folder is made under a hidden name and locked there before it is put in place, so that no start
    // clearing the folders meanwhile ever finds it unlocked.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = randomName(prefix);
        const std::string staging = "." + name;
        if (::mkdirat(folder, staging.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            zlog::error("writer folder: cannot make a folder in ", parent.string(), ": ", std::strerror(errno));
            return nullptr;
        }
        files::FileDescriptor stagingFolder(
            ::openat(folder, staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const int lock = stagingFolder.get() < 0
            ? -1
            : ::openat(stagingFolder.get(), kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (locked && ::renameat2(folder, staging.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
            return std::unique_ptr<WriterFolder>(new WriterFolder(parent / name, std::move(stagingFolder), lock));
        const int failure = errno;
        if (lock >= 0)
            ::close(lock);
        (void)beneath::removeTreeIn(folder, staging, parent / staging);
        if (failure != EEXIST) {
            zlog::error("writer folder: cannot make a folder in ", parent.string(), ": ", std::strerror(failure));
            return nullptr;
        }
    }
    zlog::error("writer folder: no free folder name in ", parent.string());
    return nullptr;
}

bool WriterFolder::isInPlace() const
{
    struct stat made, named;
    const Result<struct stat> status = beneath::status(m_path);
    if (!status || ::fstat(m_folder.get(), &made) != 0)
        return false;
    named = *status;
    return S_ISDIR(named.st_mode) && named.st_dev == made.st_dev && named.st_ino == made.st_ino;
}

WriterFolder::~WriterFolder()
{
    if (isInPlace()) {
        if (Result<void> removed = files::removeTreeWithin(m_path, m_path.parent_path()); !removed)
            zlog::error("writer folder: cannot remove ", m_path.string(), ": ", removed.error().message);
    } else {
        // Only what it made goes: its files, wherever the folder went; the folder itself and whatever took its name
        // stay as they are.
        for (const std::string& name : files::folderEntryNames(m_folder.get()).valueOr({}))
            if (Result<void> removed = beneath::removeTreeIn(m_folder.get(), name, m_path / name); !removed)
                zlog::error("writer folder: cannot remove ", name, " from the folder made as ", m_path.string(), ": ",
                            removed.error().message);
        zlog::warning("writer folder: ", m_path.string(),
                      " was moved or replaced meanwhile: what it held is removed where it went, and what stands in its "
                      "place is left alone");
    }
    ::close(m_lock);
}

void WriterFolder::clearEndedWriters(const fs::path& parent, const std::string& prefix)
{
    Result<std::vector<beneath::Entry>> entries = beneath::list(parent);
    if (!entries)
        return;
    for (const beneath::Entry& entry : *entries) {
        const fs::path folder = parent / entry.name;
        const std::string& name = entry.name;
        // A hidden folder is one being made: it holds nothing yet. A link is no writer's folder.
        if (name.starts_with('.') || !name.starts_with(prefix) || !entry.isFolder())
            continue;
        Result<files::FileDescriptor> opened = beneath::open(folder / kLockName, O_RDWR);
        const int lock = opened ? opened->release() : -1;
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);   // its process still runs
            continue;
        }
        const int files = fileCount(folder);
        if (Result<void> removed = files::removeTreeWithin(folder, parent); !removed)
            zlog::error("writer folder: cannot remove what an ended process left in ", folder.string(), ": ",
                        removed.error().message);
        else
            zlog::warning("writer folder: removed ", folder.string(), ", left by a process that ended with ", files,
                          " unfinished files in it");
        if (lock >= 0)
            ::close(lock);
    }
}
