#pragma once
#include "platform/av/media/AssetExportSession.h"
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
    void setDelegate(std::weak_ptr<ExportSynchronouslyWithProgressDelegate> delegate) { m_delegate = std::move(delegate); }
    void setNotifyProgress(std::function<void(float)> notify);

    void exportSynchronously();
    // The timer's action.
    void notifyExportProgress();
    bool hasProgressTimer() const;

private:
    void stopProgressTimer();

    std::shared_ptr<av::AssetExportSession> m_session;
    std::weak_ptr<ExportSynchronouslyWithProgressDelegate> m_delegate;
    mutable std::mutex m_mutex;   // guards the two below: the timer fires on main, the export ends elsewhere
    std::function<void(float)> m_notifyProgress;
    std::shared_ptr<dispatch::Timer> m_progressTimer;
};
