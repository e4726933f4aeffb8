#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/services/LockedCameraCapture.h"
#include "src/AppContextHelper.h"
#include "src/Classes/LockScreen/LockScreenImports.h"
#include "src/Classes/LockScreen/ZTCaptureContext.h"
#include "src/Classes/LockScreen/ZTCaptureExtViewControllerDataSource.h"

#include <filesystem>
#include <memory>

class PhotoManager;

// The bridge between the application, the capture intent's app context and the lock-screen capture screen:
// stores the application's settings for the lock screen, reads them back there, opens the application from
// the lock screen's buttons, and has its imports part bring the lock screen's shots into the photo store.
//
// Stores and reads run one after another on one serial queue of the process, in the order they were asked for,
// so the last snapshot is the one that stays and a read sees every store asked for before it.
class ZTAppContextHelper : public AppContextHelper,
                           public ZTCaptureExtViewControllerDataSource,
                           public ZTCaptureExtViewControllerDelegate {
public:
    // The photo store the shots go to; the process's one store when none is given.
    explicit ZTAppContextHelper(PhotoManager* store = nullptr);

    // The lock-screen session; set before the capture screen loads.
    void setSession(std::shared_ptr<LockedCameraCaptureSession> session) { m_session = std::move(session); }
    const std::shared_ptr<LockedCameraCaptureSession>& session() const { return m_session; }

    void updateAppContextWithContextObj(const ZTSettingContext& context) override;
    // The import of the lock screen's shots into the photo store.
    const std::shared_ptr<LockScreenImports>& imports() const { return m_imports; }
    void fetchAppContextWithCompletion(FetchCompletion completion) override;
    // Empty without a session.
    std::filesystem::path getSessionContentUrl() const override;
    void libraryButtonPressed() override;
    void settingsButtonPressed() override;

    // The error of a fetch that finds no stored record.
    static constexpr const char* appContextErrorDomain = "AppContextError";
    static constexpr int appContextMissingCode = -1;
    static constexpr const char* appContextMissingMessage = "App context is nil";

    static ZTCaptureContext captureContextFrom(const ZTSettingContext& settings);
    static ZTSettingContext settingContextFrom(const ZTCaptureContext& record);

    // Waits until every store and import asked for so far has run (for the tests and the process's end).
    void waitForPendingWork();

private:
    void openApplication(const char* buttonName);

    std::shared_ptr<LockedCameraCaptureSession> m_session;
    std::shared_ptr<dispatch::SerialQueue> m_storeQueue;
    const std::shared_ptr<LockScreenImports> m_imports;
};
