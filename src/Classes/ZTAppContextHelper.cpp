#include "src/Classes/ZTAppContextHelper.h"

#include "platform/foundation/Log.h"
#include "src/Classes/LockScreen/LockScreenImport.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/ZTCameraCaptureIntent.h"

#include <atomic>
#include <mutex>

struct ZTAppContextHelper::Imports {
    PhotoManager* store = nullptr;
    std::shared_ptr<dispatch::SerialQueue> queue = dispatch::SerialQueue::create("com.example.captureProcessingQueue");
    std::unique_ptr<LockScreenImportLedger> ledger;   // read on the queue at the first import

    std::mutex mutex;
    bool listening = false;
    bool closed = false;   // the bridge has gone: a folder reported now waits for the next launch
    uint64_t listenerToken = 0;
    std::set<std::filesystem::path> queued;

    // A folder reported again while its import waits is not queued twice.
    void queueImport(const std::shared_ptr<Imports>& self, const std::filesystem::path& folder)
    {
        {
            std::lock_guard lock(mutex);
            if (closed || !queued.insert(folder).second)
                return;
        }
        queue->async([self, folder] {
            {
                std::lock_guard lock(self->mutex);
                self->queued.erase(folder);
            }
            if (!self->ledger)
                self->ledger = std::make_unique<LockScreenImportLedger>(LockScreenImportLedger::defaultPath());
            PhotoManager& photos = self->store ? *self->store : PhotoManager::instance();
            LockScreenImport::Hooks hooks;
            hooks.invalidate = [](const std::filesystem::path& done) {
                return LockedCameraCaptureManager::shared().invalidateSessionContent(done);
            };
            LockScreenImport(photos, *self->ledger, std::move(hooks)).importFolder(folder);
        });
    }

    // Waits until what is queued so far has run. The main thread keeps serving its queue meanwhile, for what
    // an import's notification puts there.
    void finishQueued()
    {
        if (!dispatch::isMainThread()) {
            queue->sync([] {});
            return;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        queue->async([done] { *done = true; });
        dispatch::RunLoop::main().runPostedUntil([&done] { return done->load(); });
    }
};

ZTAppContextHelper::ZTAppContextHelper(PhotoManager* store)
    : m_storeQueue(dispatch::SerialQueue::create("com.example.appContextQueue")), m_imports(std::make_shared<Imports>())
{
    m_imports->store = store;
}

// The imports work on the photo store, which goes with the process: the bridge goes only once the imports it
// has queued are done (the listener's registration first, and what it queued), so none is left running on a
// store being torn down. A folder reported after this waits for the next launch.
ZTAppContextHelper::~ZTAppContextHelper()
{
    m_imports->finishQueued();
    {
        std::lock_guard lock(m_imports->mutex);
        m_imports->closed = true;
        if (m_imports->listening)
            LockedCameraCaptureManager::shared().removeListener(m_imports->listenerToken);
    }
    m_imports->finishQueued();
}

ZTCaptureContext ZTAppContextHelper::captureContextFrom(const ZTSettingContext& s)
{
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
    m_storeQueue->async([record = captureContextFrom(context)] {
        if (Result<void> stored = ZTCameraCaptureIntent::updateAppContext(record); !stored)
            zlog::error("Cannot write context", stored.error().message);
    });
}

void ZTAppContextHelper::fetchAppContextWithCompletion(FetchCompletion completion)
{
    dispatch::globalQueue().async([completion = std::move(completion)] {
        Result<std::optional<ZTCaptureContext>> stored = ZTCameraCaptureIntent::appContext();
        std::optional<ZTSettingContext> context;
        std::optional<Error> error;
        if (!stored)
            error = stored.error();
        else if (!*stored)
            error = Error{appContextMissingMessage, appContextMissingCode, appContextErrorDomain};
        else
            context = settingContextFrom(**stored);
        dispatch::mainQueue().async([completion, context, error] { completion(context, error); });
    });
}

std::filesystem::path ZTAppContextHelper::getSessionContentUrl() const
{
    return m_session ? m_session->sessionContentURL() : std::filesystem::path();
}

void ZTAppContextHelper::libraryButtonPressed() { openApplication(activityLibraryButton); }
void ZTAppContextHelper::settingsButtonPressed() { openApplication(activitySettingsButton); }

void ZTAppContextHelper::openApplication(const char* buttonName)
{
    dispatch::globalQueue().async([session = m_session, buttonName] {
        if (!session)
            return;
        ui::UserActivity activity{userActivityTypeLockedCameraCapture, {{activityButtonKey, buttonName}}};
        if (Result<void> opened = session->openApplication(activity); !opened)
            zlog::debug("Application not opened: ", opened.error().message);
    });
}

void ZTAppContextHelper::retrieveCapturedContentWithCompletion(std::function<void()>)
{
    // One listener for the bridge's life: a later call (each activation) would only report the same folders.
    {
        std::lock_guard lock(m_imports->mutex);
        if (m_imports->listening)
            return;
        m_imports->listening = true;
    }
    // Registered from the import queue, so the folders it reports queue behind it.
    m_imports->queue->async([weakImports = std::weak_ptr<Imports>(m_imports)] {
        auto imports = weakImports.lock();
        if (!imports)
            return;
        const uint64_t token =
            LockedCameraCaptureManager::shared().addListener([weakImports](const SessionContentUpdate& update) {
                auto self = weakImports.lock();
                if (!self)
                    return;
                switch (update.kind) {
                case SessionContentUpdate::Kind::Initial:
                    // Shots taken while nobody listened are reported only here.
                    for (const auto& folder : update.folders)
                        self->queueImport(self, folder);
                    break;
                case SessionContentUpdate::Kind::Added:
                    zlog::info("added called");
                    for (const auto& folder : update.folders) {
                        zlog::info(folder.string());
                        self->queueImport(self, folder);
                    }
                    break;
                case SessionContentUpdate::Kind::Removed:
                    for (const auto& folder : update.folders)
                        zlog::info("Session content removed: ", folder.string());
                    break;
                }
            });
        std::lock_guard lock(imports->mutex);
        imports->listenerToken = token;
    });
}

void ZTAppContextHelper::waitForPendingWork()
{
    m_storeQueue->sync([] {});
    m_imports->finishQueued();   // the listener's registration, which may queue imports
    m_imports->finishQueued();
}
