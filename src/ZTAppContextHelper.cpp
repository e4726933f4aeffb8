/*
 * Converts between the settings record and the capture context record kept by
 * ZTCameraCaptureIntent. Every store and fetch runs as an async task on one process-wide serial
 * queue, and fetch results are handed back on the main queue. Library and settings presses open
 * the application through the lock-screen session on a global queue. waitForPendingWork drains the
 * store queue first, then the imports.
 */
#include "src/ZTAppContextHelper.h"

#include "platform/foundation/Log.h"
#include "src/ZTCameraCaptureIntent.h"

namespace {

// The system keeps the record for both sides: a read asked for after a store reads what was stored, so every
// bridge of the process stores and reads on one queue.
std::shared_ptr<dispatch::SerialQueue> appContextQueue()
{
    // The function-local static is created once, even under concurrent first calls, so every
    // helper in the process shares the same queue.
    static const std::shared_ptr<dispatch::SerialQueue> queue =
        dispatch::SerialQueue::create("com.example.appContextQueue");
    return queue;
}

}

ZTAppContextHelper::ZTAppContextHelper(PhotoManager* store)
    : m_storeQueue(appContextQueue()), m_imports(std::make_shared<LockScreenImports>(store))
{
}

ZTCaptureContext ZTAppContextHelper::captureContextFrom(const ZTSettingContext& s)
{
    // This initialisation is positional, so its order must follow the field order of
    // ZTCaptureContext's declaration. A swap between two fields of the same type would compile
    // without complaint.
    return ZTCaptureContext{s.livePhotosEnabled,      s.rawPhotosEnabled,       s.portraitDepthEnabled,
                            s.rearCamResolution,      s.autoFocusEnabled,       s.dimScreenModeEnabled,
                            s.defaultCameraIsRear,    s.previewAspect,          s.shootingMode,
                            s.lockOrientationEnabled, s.timerSeconds,           s.gridEnabled,
                            s.delayBetweenPics,       s.captureAtLaunchEnabled, s.captureAtLaunchFromWidgetEnabled,
                            s.thumbnailsSize,         s.autoSaveModeEnabled,    s.saveGPSInformationEnabled,
                            s.dateTimeEnabled,        s.createFolders,          s.pictureLimit};
}

// From a plain record: the fields the app context does not carry stay 0 or false, and no default is applied.
ZTSettingContext ZTAppContextHelper::settingContextFrom(const ZTCaptureContext& r)
{
    ZTSettingContext s;
    s.livePhotosEnabled = r.livePhotosEnabled;
    s.rawPhotosEnabled = r.rawPhotosEnabled;
    s.portraitDepthEnabled = r.portraitDepthEnabled;
    s.rearCamResolution = r.rearCamResolution;
    s.autoFocusEnabled = r.autoFocusEnabled;
    s.dimScreenModeEnabled = r.dimScreenModeEnabled;
    s.defaultCameraIsRear = r.defaultCameraIsRear;
    s.previewAspect = r.previewAspect;
    s.lockOrientationEnabled = r.lockOrientationEnabled;
    s.shootingMode = r.shootingMode;
    s.timerSeconds = r.timerSeconds;
    s.gridEnabled = r.gridEnabled;
    s.delayBetweenPics = r.delayBetweenPics;
    s.captureAtLaunchEnabled = r.captureAtLaunchEnabled;
    s.captureAtLaunchFromWidgetEnabled = r.captureAtLaunchFromWidgetEnabled;
    s.thumbnailsSize = r.thumbnailsSize;
    s.autoSaveModeEnabled = r.autoSaveModeEnabled;
    s.saveGPSInformationEnabled = r.saveGPSInformationEnabled;
    s.dateTimeEnabled = r.dateTimeEnabled;
    s.createFolders = r.createFolders;
    s.pictureLimit = r.pictureLimit;
    return s;
}

void ZTAppContextHelper::updateAppContextWithContextObj(const ZTSettingContext& context)
{
    // The record is converted on the caller's thread before queueing, so later changes to the
    // caller's settings do not reach it. A failed write is only logged, and the caller is never
    // told.
    m_storeQueue->async([record = captureContextFrom(context)] {
        if (Result<void> stored = ZTCameraCaptureIntent::updateAppContext(record); !stored)
            zlog::error("Cannot write context", stored.error().message);
    });
}

void ZTAppContextHelper::fetchAppContextWithCompletion(FetchCompletion completion)
{
    // A fetch has three outcomes: a read error is passed on, a missing record becomes the "App
    // context is nil" error, and otherwise the converted settings are returned. Exactly one of
    // context and error is set.
    m_storeQueue->async([completion = std::move(completion)] {
        Result<std::optional<ZTCaptureContext>> stored = ZTCameraCaptureIntent::appContext();
        std::optional<ZTSettingContext> context;
        std::optional<Error> error;
        if (!stored)
            error = stored.error();
        else if (!*stored)
            error = Error{appContextMissingMessage, appContextMissingCode, appContextErrorDomain};
        else
            context = settingContextFrom(**stored);
        // The completion always runs on the main queue, whatever the outcome, after the read has
        // finished on the store queue.
        dispatch::mainQueue().async([completion, context, error] { completion(context, error); });
    });
}

std::filesystem::path ZTAppContextHelper::getSessionContentUrl() const
{
    // Without a session there is no content location, so an empty path is returned.
    return m_session ? m_session->sessionContentURL() : std::filesystem::path();
}

void ZTAppContextHelper::libraryButtonPressed() { openApplication(activityLibraryButton); }
void ZTAppContextHelper::settingsButtonPressed() { openApplication(activitySettingsButton); }

void ZTAppContextHelper::openApplication(const char* buttonName)
{
    // The session is captured as it is when the call is made, so a later setSession does not
    // change a press already queued. A null session makes the press do nothing.
    dispatch::globalQueue().async([session = m_session, buttonName] {
        if (!session)
            return;
        ui::UserActivity activity{userActivityTypeLockedCameraCapture, {{activityButtonKey, buttonName}}};
        // A failure to open is logged at debug level only, and the button gives no other feedback.
        if (Result<void> opened = session->openApplication(activity); !opened)
            zlog::debug("Application not opened: ", opened.error().message);
    });
}

void ZTAppContextHelper::waitForPendingWork()
{
    // The empty sync task returns only after every task queued before it has run, because the
    // queue is serial. Only then are the imports waited for.
    m_storeQueue->sync([] {});
    m_imports->waitForPendingWork();
}
