#pragma once
#include "platform/foundation/Result.h"
#include "platform/ui/app/Application.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The lock-screen capture extension hands over to the application with a user activity of this type; its user
// info says which button was pressed.
inline constexpr char userActivityTypeLockedCameraCapture[] = "NSUserActivityTypeLockedCameraCapture";
inline constexpr char activityButtonKey[] = "buttonPressed";
inline constexpr char activityLibraryButton[] = "libraryButton";
inline constexpr char activitySettingsButton[] = "settingsButton";

// The system's side of capture on the locked screen: each capture session gets a content folder of its own
// under the home, which the extension fills; when the session ends the folder is reported to the application,
// which takes its content and then hands it back (invalidates it), upon which it is deleted.
struct SessionContentUpdate {
    enum class Kind { Initial, Added, Removed };
    Kind kind = Kind::Initial;
    std::vector<std::filesystem::path> folders;   // Initial: every folder held; Added, Removed: one
};

class LockedCameraCaptureManager {
public:
    using Listener = std::function<void(const SessionContentUpdate&)>;

    static LockedCameraCaptureManager& shared();

    // The folder holding every session's content folder.
    std::filesystem::path contentRoot() const;

    // The listener hears at once, on the calling thread, the folders of ended sessions (Initial), then each folder
    // as its session ends (Added, on the ending thread) and as it is invalidated (Removed).
    uint64_t addListener(Listener listener);
    void removeListener(uint64_t token);

    // A new content folder for a starting session, never one already used.
    Result<std::filesystem::path> beginSession();
    void endSession(const std::filesystem::path& folder);
    // Deletes a content folder; a path outside the content root is refused.
    Result<void> invalidateSessionContent(const std::filesystem::path& folder);

private:
    std::vector<Listener> listeners() const;
    mutable std::mutex m_mutex;
    std::map<uint64_t, Listener> m_listeners;
    uint64_t m_nextToken = 1;
};

// One capture session on the locked screen, as its extension sees it.
class LockedCameraCaptureSession {
public:
    // Asks the system to bring up the application with this activity.
    using ApplicationOpener = std::function<Result<void>(const ui::UserActivity&)>;

    LockedCameraCaptureSession(std::filesystem::path sessionContentURL, ApplicationOpener opener)
        : m_sessionContentURL(std::move(sessionContentURL)), m_opener(std::move(opener))
    {
    }

    const std::filesystem::path& sessionContentURL() const { return m_sessionContentURL; }
    Result<void> openApplication(const ui::UserActivity& activity) const
    {
        if (!m_opener)
            return makeError("no application to open");
        return m_opener(activity);
    }

private:
    std::filesystem::path m_sessionContentURL;
    ApplicationOpener m_opener;
};
