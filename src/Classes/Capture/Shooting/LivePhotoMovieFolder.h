#pragma once
#include <filesystem>
#include <memory>

// The folder under the temporary folder in which one process's live-photo movies are written until each is moved
// beside its photo. The process holds a lock on a file in it for as long as the folder object lives, and the
// system lets go of that lock however the process ends, a kill included: a folder whose lock nobody holds is what
// a process that ended left, movies it never finished, and the next start removes it. The folders of processes
// still running (another copy of the application) are theirs, and stay.
class LivePhotoMovieFolder {
public:
    // "LivePhotoMovies" under `temporaryFolder`, where every process keeps its folder.
    static std::filesystem::path root(const std::filesystem::path& temporaryFolder);

    // This process's folder, made and locked; none (the reason logged) when it cannot be.
    static std::unique_ptr<LivePhotoMovieFolder> make(const std::filesystem::path& temporaryFolder);
    // Removes the folder with whatever it still holds: a movie not handed on by now has no photo waiting for it.
    ~LivePhotoMovieFolder();
    LivePhotoMovieFolder(const LivePhotoMovieFolder&) = delete;
    LivePhotoMovieFolder& operator=(const LivePhotoMovieFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // At start: the folders of processes that have ended go, each removal logged with what it held.
    static void clearEndedWriters(const std::filesystem::path& temporaryFolder);

private:
    LivePhotoMovieFolder(std::filesystem::path path, int lockDescriptor)
        : m_path(std::move(path)), m_lock(lockDescriptor)
    {
    }

    std::filesystem::path m_path;
    int m_lock;   // open, with its lock held, while this lives
};
