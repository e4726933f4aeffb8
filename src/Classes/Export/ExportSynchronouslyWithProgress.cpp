/*
 * Runs an export session and blocks the calling thread until the export ends, reporting progress
 * in between through a repeating timer. The constructor makes the session and a shared Progress
 * record that holds the session, and the timer's block reads that record. setNotifyProgress swaps
 * the callback under the record's mutex. exportSynchronously arms the timer and starts the
 * asynchronous export. It then waits on a group that the completion leaves only after it has
 * stopped the timer, sent a last report and handed the status and error to the delegate.
 */
#include "src/Classes/Export/ExportSynchronouslyWithProgress.h"

#include "platform/foundation/Log.h"

namespace {
// Seconds between progress reports while an export runs.
constexpr double progressInterval = 0.1;
}

ExportSynchronouslyWithProgress::ExportSynchronouslyWithProgress(std::shared_ptr<av::MutableComposition> composition,
                                                                 const std::string& presetName)
    : m_session(av::AssetExportSession::create(std::move(composition), presetName)),
      m_progress(std::make_shared<Progress>())
{
    m_progress->session = m_session;
}

ExportSynchronouslyWithProgress::~ExportSynchronouslyWithProgress() { stopProgressTimer(); }

void ExportSynchronouslyWithProgress::setNotifyProgress(std::function<void(float)> notify)
{
    std::lock_guard lock(m_progress->mutex);
    m_progress->notify = std::move(notify);
}

bool ExportSynchronouslyWithProgress::hasProgressTimer() const
{
    std::lock_guard lock(m_timerMutex);
    return m_progressTimer != nullptr;
}

void ExportSynchronouslyWithProgress::stopProgressTimer()
{
    std::shared_ptr<dispatch::Timer> timer;
    {
        std::lock_guard lock(m_timerMutex);
        // Only the caller that takes the timer out under the lock invalidates it, so the
        // completion and the destructor never both do. The invalidation itself runs with the lock
        // released.
        timer = std::move(m_progressTimer);
    }
    if (timer)
        timer->invalidate();
}

void ExportSynchronouslyWithProgress::notifyExportProgress() { m_progress->report(); }

void ExportSynchronouslyWithProgress::Progress::report()
{
    std::function<void(float)> current;
    {
        std::lock_guard lock(mutex);
        // Copies the callback under the lock and calls the copy outside it, so a concurrent
        // setNotifyProgress neither races with the call nor waits on it.
        current = notify;
    }
    if (current)
        current(session->progress());
}

void ExportSynchronouslyWithProgress::exportSynchronously()
{
    if (dispatch::isMainThread())
        zlog::error("Turbo: a synchronous export on the main thread stops its own progress timer");
    // A timer left over from an earlier run is dropped before the new one is made.
    stopProgressTimer();
    // The timer is made here, before the export starts, so that the completion always finds and stops it.
    {
        std::lock_guard lock(m_timerMutex);
        m_progressTimer = dispatch::Timer::scheduled(progressInterval, true,
                                                     [progress = m_progress](dispatch::Timer&) { progress->report(); });
    }
    dispatch::Group group;
    group.enter();
    // The block captures the local group by reference. That stays valid because group.wait() below
    // returns only after the block has called leave.
    m_session->exportAsynchronously([this, &group] {
        const auto status = m_session->status();
        zlog::info("Export completed ", int64_t(status));
        if (status == av::AssetExportSession::Status::Failed)
            zlog::info("Export Failed ", m_session->error().message);
        stopProgressTimer();
        // One last report after the timer stops, so the callback sees the final progress.
        notifyExportProgress();
        if (auto delegate = m_delegate.lock())
            delegate->exportSynchronuslyWithProgress(*this, int64_t(status), m_session->error());
        group.leave();
    });
    group.wait();
    zlog::info("Out Of Semaphore");
}
