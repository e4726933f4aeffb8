#include "platform/foundation/WriterFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        count += it->path().filename() != kLockName;
    return count;
}

}

std::unique_ptr<WriterFolder> WriterFolder::make(const fs::path& parent, const std::string& prefix)
{
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) {
        zlog::error("writer folder: cannot make ", parent.string(), ": ", error.message());
        return nullptr;
    }
    // The folder is made under a hidden name and locked there before it is put in place, so that no start
    // clearing the folders meanwhile ever finds it unlocked.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string staging = (parent / ("." + prefix + "XXXXXX")).string();
        if (!::mkdtemp(staging.data())) {
            zlog::error("writer folder: cannot make a folder in ", parent.string(), ": ", std::strerror(errno));
            return nullptr;
        }
        const fs::path folder = parent / fs::path(staging).filename().string().substr(1);
        const int lock = ::open((fs::path(staging) / kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (locked && ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0)
            return std::unique_ptr<WriterFolder>(new WriterFolder(folder, lock));
        const int failure = errno;
        if (lock >= 0)
            ::close(lock);
        fs::remove_all(staging, error);
        if (failure != EEXIST) {
            zlog::error("writer folder: cannot make a folder in ", parent.string(), ": ", std::strerror(failure));
            return nullptr;
        }
    }
    zlog::error("writer folder: no free folder name in ", parent.string());
    return nullptr;
}

WriterFolder::~WriterFolder()
{
    if (Result<void> removed = files::removeTreeWithin(m_path, m_path.parent_path()); !removed)
        zlog::error("writer folder: cannot remove ", m_path.string(), ": ", removed.error().message);
    ::close(m_lock);
}

void WriterFolder::clearEndedWriters(const fs::path& parent, const std::string& prefix)
{
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        const std::string name = folder.filename().string();
        std::error_code notFolder;
        // A hidden folder is one being made: it holds nothing yet.
        if (name.starts_with('.') || !name.starts_with(prefix) || !it->is_directory(notFolder))
            continue;
        const int lock = ::open((folder / kLockName).c_str(), O_RDWR | O_CLOEXEC);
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
