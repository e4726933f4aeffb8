#pragma once
#include "platform/foundation/Result.h"
#include "src/Classes/LockScreen/ZTSettingContext.h"

#include <filesystem>
#include <functional>
#include <optional>

// What the lock-screen capture screen asks of its bridge: the stored settings and the folder for its shots.
class ZTCaptureExtViewControllerDataSource {
public:
    using FetchCompletion = std::function<void(std::optional<ZTSettingContext> context, std::optional<Error> error)>;
    virtual ~ZTCaptureExtViewControllerDataSource() = default;
    // Returns at once; the completion runs once, on the main queue, with a context or with an error.
    virtual void fetchAppContextWithCompletion(FetchCompletion completion) = 0;
    virtual std::filesystem::path getSessionContentUrl() const = 0;
};

// The lock-screen capture screen's buttons that lead into the application.
class ZTCaptureExtViewControllerDelegate {
public:
    virtual ~ZTCaptureExtViewControllerDelegate() = default;
    virtual void libraryButtonPressed() = 0;
    virtual void settingsButtonPressed() = 0;
};
