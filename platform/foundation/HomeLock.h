#pragma once
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <sys/types.h>

// One application on a home at a time: a process's hold on the application's home, a lock (flock) on a file in it
// that the system lets go of however the process ends, so that a copy killed or crashed never keeps the next from
// starting. A second copy started on a home in use is refused before it touches anything there: its start would
// clear as left over what the first is still writing (a photo, a Turbo take), and its settings would overwrite the
// first's. The widget extension works in the home beside the application and takes no hold. Main thread.
class HomeLock {
public:
    // The file in the home that is locked; it holds the number of the process holding it, for a copy refused to tell.
    static constexpr char fileName[] = ".zentrix-home.lock";

    // This process's hold on `home`: the one it has already (an application launched again in one process shares
    // it), else taken now. Refused (EWOULDBLOCK) when another process holds the home, the message naming that
    // process. A home whose lock cannot be taken at all (read-only, full, a file system without such locks) is told
    // in the log and given a hold that keeps nobody out: the application still runs there, as before.
    static Result<std::shared_ptr<HomeLock>> take(const std::filesystem::path& home);

    // This process's hold on `home`, if it has one: for whoever keeps the home past the end of the hold's owner (a
    // quit lets the application's delegate go before the writes it started have ended).
    static std::shared_ptr<HomeLock> heldOn(const std::filesystem::path& home);

    // Lets go of the home (the lock file stays, for the next holder).
    ~HomeLock() = default;
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

private:
    explicit HomeLock(files::FileDescriptor file) : m_file(std::move(file)) {}

    files::FileDescriptor m_file;   // open with its lock held while this lives; none when the lock could not be had
};
