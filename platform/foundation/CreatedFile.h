#pragma once
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>

// A file the application makes where nothing had the name, open for writing (a movie being recorded or exported).
// It is made in the folder the rooted helper reaches (no link followed on the way, nor in the file's place), and it
// keeps that folder open: what is done to it later, written, cut or removed, is done to this file in that folder,
// whatever a name on the way has been made to point to since. While it is open its maker holds a lock (flock) on it,
// which the system lets go of however the process ends: a start that clears what ended writers left behind knows a
// file still being written, by this process or another sharing the folder, by that lock, and leaves it alone.
class CreatedFile {
public:
    // Makes `path`, which must not exist (EEXIST when something, a link included, has the name), opened with `access`
    // (O_WRONLY or O_RDWR).
    static Result<CreatedFile> create(const std::filesystem::path& path, int access = O_WRONLY, mode_t mode = 0644);

    int descriptor() const { return m_fd.get(); }
    const std::filesystem::path& path() const { return m_place.path; }

    // Cuts the file to `length` bytes.
    Result<void> cut(uint64_t length) const;
    // Moves the file to `to`, where nothing may have the name (files::moveOpenedFile): from the folder it was made
    // in, and only as this file.
    Result<void> moveTo(const std::filesystem::path& to) const;
    // Removes the file's name, only while it still names this file: anything put in its place meanwhile stays
    // where it is. A name gone already is no error.
    Result<void> remove() const;

private:
    CreatedFile(beneath::Place place, files::FileDescriptor fd) : m_place(std::move(place)), m_fd(std::move(fd)) {}

    beneath::Place m_place;
    files::FileDescriptor m_fd;
};
