#pragma once
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/support/HangLimit.h"

// Holds the photo library's next change where it would put its first file in place, until let go: a save under
// way whose library has not answered yet. Let go, every change goes through (or fails, when told to).
class HeldPhotoLibrary {
public:
    HeldPhotoLibrary()
    {
        library().setWriteCheckForTesting([this](const std::filesystem::path&) -> Result<void> {
            std::unique_lock lock(m_mutex);
            m_reached = true;
            m_changed.wait_for(lock, hangLimitDuration, [this] { return m_released; });
            if (m_failure)
                return makeError(*m_failure);
            return {};
        });
    }
    ~HeldPhotoLibrary()
    {
        release();
        library().waitForChangesUnderWay();
        library().setWriteCheckForTesting({});
    }
    HeldPhotoLibrary(const HeldPhotoLibrary&) = delete;
    HeldPhotoLibrary& operator=(const HeldPhotoLibrary&) = delete;

    // Serves the main queue until a change is held.
    bool waitUntilHeld()
    {
        return dispatch::RunLoop::main().runUntil([this] {
            std::lock_guard lock(m_mutex);
            return m_reached;
        });
    }
    // Lets the changes go on; with a failure, each of them fails as a write would.
    void release(std::optional<std::string> failure = std::nullopt)
    {
        std::lock_guard lock(m_mutex);
        if (m_released)
            return;
        m_released = true;
        m_failure = std::move(failure);
        m_changed.notify_all();
    }

private:
    static photos::PhotoLibrary& library() { return photos::PhotoLibrary::sharedPhotoLibrary(); }

    std::mutex m_mutex;   // guards the members below: the check runs on the library's queue
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
    std::optional<std::string> m_failure;
};
