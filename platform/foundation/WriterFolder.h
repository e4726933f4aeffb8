#pragma once
#include "platform/foundation/FileDescriptor.h"

#include <filesystem>
#include <memory>
#include <string>

// A folder in which one process writes files until it hands each on (a movie being recorded or exported). The
// process holds a lock on a file in it for as long as the folder object lives, and the system lets go of that
// lock however the process ends, a kill included: a folder whose lock nobody holds is what a process that ended
// left, files it never finished, and the next start removes it. The folders of processes still running are theirs,
// and stay (a home keeps a second copy of the application out, HomeLock.h, but not where its lock cannot be had).
class WriterFolder {
public:
    // A new folder in `parent` (made when missing) named `prefix` and a random suffix, made and locked; none (the
    // reason logged) when it cannot be.
    static std::unique_ptr<WriterFolder> make(const std::filesystem::path& parent, const std::string& prefix);
    // Removes the folder with whatever it still holds: a file not handed on by now has nobody waiting for it. A
    // folder no longer in place is emptied where it went, through its own descriptor, and whatever stands in its
    // place is left alone.
    ~WriterFolder();
    WriterFolder(const WriterFolder&) = delete;
    WriterFolder& operator=(const WriterFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Whether `path` still names this folder: a person (or a sync tool) may have moved it and put something else,
    // a link say, in its place, after which nothing is written there.
    bool isInPlace() const;

    // At start: the folders in `parent` named `prefix`… of processes that have ended go, each removal logged with
    // how many files it held.
    static void clearEndedWriters(const std::filesystem::path& parent, const std::string& prefix);

private:
    WriterFolder(std::filesystem::path path, files::FileDescriptor folder, int lockDescriptor)
        : m_path(std::move(path)), m_folder(std::move(folder)), m_lock(lockDescriptor)
    {
    }

    std::filesystem::path m_path;
    files::FileDescriptor m_folder;   // the folder made, wherever it is moved
    int m_lock;                       // open, with its lock held, while this lives
};
