#include "platform/services/LockedCameraCapture.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* openMarker = ".session-open";

// When the process `pid` started (clock ticks after boot), from /proc; none when there is no such process.
std::optional<unsigned long long> processStartTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses; the start time is the 22nd field.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    return std::nullopt;
}

// The marker names its writer ("<pid> <start time>"), so that a session left open by a process that has ended is
// told from one still shooting. A marker that names no process is one such a process left.
bool writerAlive(const std::filesystem::path& marker)
{
    constexpr uint64_t largestMarkerBytes = 64;   // two numbers
    const Result<std::vector<uint8_t>> bytes = files::readFile(marker, largestMarkerBytes);
    if (!bytes)
        return false;
    std::istringstream file(std::string(bytes->begin(), bytes->end()));
    long long pid = 0;
    unsigned long long started = 0;
    if (!(file >> pid >> started) || pid <= 0)
        return false;
    const auto now = processStartTime(pid_t(pid));
    return now && *now == started;
}
}

LockedCameraCaptureManager& LockedCameraCaptureManager::shared()
{
    // Never destroyed: an importer may remove its listener from any thread until the very end of the process.
    static auto* manager = new LockedCameraCaptureManager;
    return *manager;
}

std::filesystem::path LockedCameraCaptureManager::contentRoot() const
{
    return paths::library() / "SystemServices" / "LockedCameraCapture";
}

std::vector<LockedCameraCaptureManager::Listener> LockedCameraCaptureManager::listeners() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Listener> all;
    for (const auto& [token, listener] : m_listeners)
        all.push_back(listener);
    return all;
}

uint64_t LockedCameraCaptureManager::addListener(Listener listener)
{
    SessionContentUpdate initial;
    // The content folder is the capture's own: a link in its place is set aside, and a link inside it is no
    // session (what it points to is someone else's, never handed over as shots).
    (void)beneath::makeOwnFolder(contentRoot());
    std::vector<beneath::Entry> entries = beneath::list(contentRoot()).valueOr({});
    for (const beneath::Entry& entry : entries) {
        const std::filesystem::path folder = contentRoot() / entry.name;
        // A hidden folder is a session still being made.
        if (entry.name.starts_with('.'))
            continue;
        if (!entry.isFolder()) {
            if (entry.isLink())
                (void)beneath::refuseLink(folder);   // told once; nothing it points to is handed over
            continue;
        }
        const std::filesystem::path marker = folder / openMarker;
        if (beneath::exists(marker)) {
            if (writerAlive(marker))
                continue;
            // Its writer died mid-session: the session is over, and its shots are handed over like any other's.
            if (Result<void> removed = beneath::remove(marker); !removed) {
                zlog::error("lock-screen capture: cannot end the session ", folder.string(),
                            " left open: ", removed.error().message);
                continue;
            }
            zlog::warning("lock-screen capture: the session ", folder.string(),
                          " was left open by a process that ended");
        }
        initial.folders.push_back(folder);
    }
    std::sort(initial.folders.begin(), initial.folders.end());
    uint64_t token = 0;
    {
        std::lock_guard lock(m_mutex);
        token = m_nextToken++;
        m_listeners[token] = listener;
    }
    listener(initial);
    return token;
}

void LockedCameraCaptureManager::removeListener(uint64_t token)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(token);
}

Result<std::filesystem::path> LockedCameraCaptureManager::beginSession()
{
    if (Result<void> made = beneath::makeOwnFolder(contentRoot()); !made)
        return makeError("cannot make the capture content folder: " + made.error().message, made.error().code);
    // A name never given before, even after its folder is gone: what the application keeps about a folder
    // must never be taken for a later one. create_directory answers false for a folder that exists.
    // The folder is made under a hidden name with its open marker (the session is running, and who runs it) and
    // then put in place whole, so that no listing meanwhile takes a running session for an ended one.
    const std::string writer =
        std::to_string(::getpid()) + " " + std::to_string(processStartTime(::getpid()).value_or(0)) + "\n";
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = "session-" + newUUIDString();
        const std::filesystem::path folder = contentRoot() / name;
        const std::filesystem::path staging = contentRoot() / ("." + name);
        if (beneath::exists(folder))
            continue;
        if (Result<void> made = beneath::makeFolder(staging); !made) {
            if (made.error().code == EEXIST)
                continue;
            return makeError("cannot make a session folder: " + made.error().message, made.error().code);
        }
        Result<void> marked = files::writeAtomically(
            staging / openMarker, std::span(reinterpret_cast<const uint8_t*>(writer.data()), writer.size()));
        if (marked)
            marked = beneath::rename(staging, folder, beneath::Replace::No);
        if (!marked) {
            (void)beneath::removeTree(staging);
            return makeError("cannot make a session folder: " + marked.error().message, marked.error().code);
        }
        return folder;
    }
    return makeError("no new session folder could be made");
}

void LockedCameraCaptureManager::endSession(const std::filesystem::path& folder)
{
    (void)beneath::remove(folder / openMarker);
    for (const Listener& listener : listeners())
        listener({SessionContentUpdate::Kind::Added, {folder}});
}

Result<void> LockedCameraCaptureManager::invalidateSessionContent(const std::filesystem::path& folder)
{
    if (Result<void> removed = files::removeTreeWithin(folder, contentRoot()); !removed)
        return removed;
    for (const Listener& listener : listeners())
        listener({SessionContentUpdate::Kind::Removed, {folder}});
    return {};
}
