#include "platform/services/LockedCameraCapture.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <fstream>

namespace {
constexpr const char* openMarker = ".session-open";
}

LockedCameraCaptureManager& LockedCameraCaptureManager::shared()
{
    static LockedCameraCaptureManager manager;
    return manager;
}

std::filesystem::path LockedCameraCaptureManager::contentRoot() const
{
    return paths::library() / "SystemServices" / "LockedCameraCapture";
}

std::vector<LockedCameraCaptureManager::Listener> LockedCameraCaptureManager::listeners() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Listener> all;
    for (const auto& [token, listener] : m_listeners) all.push_back(listener);
    return all;
}

uint64_t LockedCameraCaptureManager::addListener(Listener listener)
{
    SessionContentUpdate initial;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(contentRoot(), error))
        if (entry.is_directory(error) && !std::filesystem::exists(entry.path() / openMarker, error))
            initial.folders.push_back(entry.path());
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
    std::error_code error;
    std::filesystem::create_directories(contentRoot(), error);
    if (error) return makeError("cannot make the capture content folder: " + error.message());
    // A name never given before, even after its folder is gone: what the application keeps about a folder
    // must never be taken for a later one. create_directory answers false for a folder that exists.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::filesystem::path folder = contentRoot() / ("session-" + newUUIDString());
        if (std::filesystem::create_directory(folder, error)) {
            // Marks the session as still running, for any process that lists the content meanwhile.
            std::ofstream(folder / openMarker).flush();
            return folder;
        }
        if (error) return makeError("cannot make a session folder: " + error.message());
    }
    return makeError("no new session folder could be made");
}

void LockedCameraCaptureManager::endSession(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::remove(folder / openMarker, error);
    for (const Listener& listener : listeners()) listener({SessionContentUpdate::Kind::Added, {folder}});
}

Result<void> LockedCameraCaptureManager::invalidateSessionContent(const std::filesystem::path& folder)
{
    if (Result<void> removed = files::removeTreeWithin(folder, contentRoot()); !removed) return removed;
    for (const Listener& listener : listeners()) listener({SessionContentUpdate::Kind::Removed, {folder}});
    return {};
}
