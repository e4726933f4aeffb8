#pragma once
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/dispatch/Dispatch.h"

#include <functional>
#include <memory>
#include <mutex>

class ExportSynchronouslyWithProgress;

class ExportSynchronouslyWithProgressDelegate {
public:
    virtual ~ExportSynchronouslyWithProgressDelegate() = default;
    // On the export's completion queue, before exportSynchronously returns. The selector is spelled so.
    virtual void exportSynchronuslyWithProgress(ExportSynchronouslyWithProgress&, int64_t /*status*/,
                                                const Error& /*error*/)
    {
    }
};

// A pass-through export that its caller waits for: exportSynchronously returns once the export has ended and
// the delegate has had the result. While it runs, a 0.1 s timer on the main run loop reports the progress.
// Must not be run on the main thread, which the progress timer needs.
class ExportSynchronouslyWithProgress {
public:
    ExportSynchronouslyWithProgress(std::shared_ptr<av::MutableComposition> composition, const std::string& presetName);
    ~ExportSynchronouslyWithProgress();

    av::AssetExportSession& session() { return *m_session; }
    void setDelegate(std::weak_ptr<ExportSynchronouslyWithProgressDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    void setNotifyProgress(std::function<void(float)> notify);

    void exportSynchronously();
    // The timer's action.
    void notifyExportProgress();
    bool hasProgressTimer() const;

private:
    void stopProgressTimer();

    // What the timer reads: shared with its block, so a firing on main never outlives it.
    struct Progress {
        std::shared_ptr<av::AssetExportSession> session;
        std::mutex mutex;   // guards notify: the timer fires on main, the export ends elsewhere
        std::function<void(float)> notify;
        void report();
    };

    std::shared_ptr<av::AssetExportSession> m_session;
    std::shared_ptr<Progress> m_progress;
    std::weak_ptr<ExportSynchronouslyWithProgressDelegate> m_delegate;
    mutable std::mutex m_timerMutex;   // guards the timer: made on the caller's queue, stopped on the export's
    std::shared_ptr<dispatch::Timer> m_progressTimer;
};
