#include "src/Classes/LockScreen/LockScreenImports.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/services/LockedCameraCapture.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/LockScreen/LockScreenImport.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <atomic>
#include <mutex>
#include <set>

struct LockScreenImports::State {
    PhotoManager* store = nullptr;
    std::shared_ptr<dispatch::SerialQueue> queue = dispatch::SerialQueue::create("com.example.captureProcessingQueue");
    std::unique_ptr<LockScreenImportLedger> ledger;   // read on the queue at the first import

    std::mutex mutex;
    bool listening = false;
    bool closed = false;   // the bridge has gone: a folder reported now waits for the next launch
    uint64_t listenerToken = 0;
    std::set<std::filesystem::path> queued;
    WaitingTeller tellWaiting;
    bool toldOfWaiting = false;   // on the queue

    // A folder reported again while its import waits is not queued twice.
    void queueImport(const std::shared_ptr<State>& self, const std::filesystem::path& folder)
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
            LockScreenImport import(photos, *self->ledger, std::move(hooks));
            import.importFolder(folder);
            if (import.waiting() && !self->toldOfWaiting) {
                self->toldOfWaiting = true;
                self->tellWaiting(import.waiting()->shots, import.waiting()->cause);
            }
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

LockScreenImports::LockScreenImports(PhotoManager* store, WaitingTeller tellWaiting)
    : m_state(std::make_shared<State>())
{
    m_state->store = store;
    m_state->tellWaiting = tellWaiting ? std::move(tellWaiting) : [](int shots, const Error& cause) {
        dispatch::mainQueue().async([message = waitingMessage(shots, cause)] {
            std::make_shared<ui::AlertView>(waitingTitle, message, std::weak_ptr<ui::AlertViewDelegate>(), "OK")
                ->show();
        });
    };
}

std::string LockScreenImports::waitingMessage(int shots, const Error& cause)
{
    const std::string why =
        files::isOutOfSpace(cause) ? "storage space on your device is full" : "of an error (" + cause.message + ")";
    return std::to_string(shots) + (shots == 1 ? " shot" : " shots")
        + " taken on the lock screen could not be brought into the app, because " + why
        + ". They are kept, and come in when the app is opened again.";
}

// The imports work on the photo store, which goes with the process: the importer goes only once the imports it
// has queued are done (the listener's registration first, and what it queued), so none is left running on a
// store being torn down. A folder reported after this waits for the next launch.
LockScreenImports::~LockScreenImports()
{
    m_state->finishQueued();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        if (m_state->listening)
            LockedCameraCaptureManager::shared().removeListener(m_state->listenerToken);
    }
    m_state->finishQueued();
}

void LockScreenImports::retrieveCapturedContentWithCompletion(std::function<void()>)
{
    // One listener for the bridge's life: a later call (each activation) would only report the same folders.
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->listening)
            return;
        m_state->listening = true;
    }
    // Registered from the import queue, so the folders it reports queue behind it.
    m_state->queue->async([weakImports = std::weak_ptr<State>(m_state)] {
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

void LockScreenImports::waitForPendingWork()
{
    m_state->finishQueued();   // the listener's registration, which may queue imports
    m_state->finishQueued();
}
