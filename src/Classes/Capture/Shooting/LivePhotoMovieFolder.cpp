/*
 * Creates one folder per process under the live-photo movies root and holds an exclusive flock on
 * a lock file inside it for as long as the object lives. At start, it removes the sibling folders
 * whose lock can be taken. make builds each folder under a dot-prefixed staging name, locks it
 * there, then renames it into place without replacing anything. clearEndedWriters skips
 * dot-prefixed names, so it never meets a folder before its lock is held. The destructor removes
 * the tree first and closes the descriptor only after, which is what releases the lock.
 */
#include "src/Classes/Capture/Shooting/LivePhotoMovieFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRootName[] = "LivePhotoMovies";
constexpr char kLockName[] = ".writer";
// Names taken meanwhile by another process are passed over a few times before giving up.
constexpr int kAttempts = 8;

// The number of files a folder holds, its lock left out.
int movieCount(const fs::path& folder)
{
    int count = 0;
    std::error_code error;
    // A listing error stops the count where it has reached, so the number can fall short instead
    // of failing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        count += it->path().filename() != kLockName;
    return count;
}

}

fs::path LivePhotoMovieFolder::root(const fs::path& temporaryFolder) { return temporaryFolder / kRootName; }

std::unique_ptr<LivePhotoMovieFolder> LivePhotoMovieFolder::make(const fs::path& temporaryFolder)
{
    const fs::path parent = root(temporaryFolder);
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) {
        zlog::error("live-photo movies: cannot make ", parent.string(), ": ", error.message());
        return nullptr;
    }
    // The folder is made under a hidden name and locked there before it is put in place, so that no start
    // clearing the folders meanwhile ever finds it unlocked.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // mkdtemp fills the six X's in place, so the string is written through data(); a staging
        // name such as .k3Pq9Z gives the folder name k3Pq9Z once its leading dot is cut below.
        std::string staging = (parent / ".XXXXXX").string();
        if (!::mkdtemp(staging.data())) {
            zlog::error("live-photo movies: cannot make a folder in ", parent.string(), ": ", std::strerror(errno));
            return nullptr;
        }
        const fs::path folder = parent / fs::path(staging).filename().string().substr(1);
        const int lock = ::open((fs::path(staging) / kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
        const bool locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        // RENAME_NOREPLACE fails with EEXIST when the visible name is already taken, and that is
        // the only failure the loop retries.
        if (locked && ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0)
            return std::unique_ptr<LivePhotoMovieFolder>(new LivePhotoMovieFolder(folder, lock));
        // errno is kept now because close and remove_all below may overwrite it.
        const int failure = errno;
        if (lock >= 0)
            ::close(lock);
        // The staging folder goes on every failure: clearEndedWriters passes over hidden names and
        // would never remove it.
        fs::remove_all(staging, error);
        if (failure != EEXIST) {
            zlog::error("live-photo movies: cannot make a folder in ", parent.string(), ": ", std::strerror(failure));
            return nullptr;
        }
    }
    zlog::error("live-photo movies: no free folder name in ", parent.string());
    return nullptr;
}

LivePhotoMovieFolder::~LivePhotoMovieFolder()
{
    // The lock is released only after the tree is gone, so no start can take a half-removed folder
    // for an ended writer's.
    if (Result<void> removed = files::removeTreeWithin(m_path, m_path.parent_path()); !removed)
        zlog::error("live-photo movies: cannot remove ", m_path.string(), ": ", removed.error().message);
    ::close(m_lock);
}

void LivePhotoMovieFolder::clearEndedWriters(const fs::path& temporaryFolder)
{
    const fs::path parent = root(temporaryFolder);
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        std::error_code notFolder;
        // A hidden folder is one being made: it holds no movie yet.
        if (folder.filename().string().starts_with('.') || !it->is_directory(notFolder))
            continue;
        // When the lock file cannot be opened, lock is negative and the folder is treated as ended
        // and removed.
        const int lock = ::open((folder / kLockName).c_str(), O_RDWR | O_CLOEXEC);
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);   // its process still runs
            continue;
        }
        // Counted before the removal, for the log line.
        const int movies = movieCount(folder);
        if (Result<void> removed = files::removeTreeWithin(folder, parent); !removed)
            zlog::error("live-photo movies: cannot remove what an ended process left in ", folder.string(), ": ",
                        removed.error().message);
        else
            zlog::warning("live-photo movies: removed ", folder.string(), ", left by a process that ended with ",
                          movies, " unfinished movies in it");
        if (lock >= 0)
            ::close(lock);
    }
}
