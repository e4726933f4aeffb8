/*
 * Runs an asset export session and blocks the calling thread until its completion has run,
 * reporting progress through a repeating timer meanwhile. exportSynchronously makes the timer
 * under the mutex, starts the export, and waits on a dispatch group. The completion stops the
 * timer, sends a last progress value, tells the delegate and then leaves the group. The mutex
 * guards the callback and the timer, since the timer fires on the main run loop while the
 * completion runs elsewhere.
 */
#include "src/Classes/ExportSynchronouslyWithProgress.h"

#include "platform/foundation/Log.h"

namespace {
constexpr double progressInterval = 0.1;
}

ExportSynchronouslyWithProgress::ExportSynchronouslyWithProgress(std::shared_ptr<av::MutableComposition> composition,
                                                                 const std::string& presetName)
    : m_session(av::AssetExportSession::create(std::move(composition), presetName))
{
}

// The timer's action captures this, so it is stopped before the object goes.
ExportSynchronouslyWithProgress::~ExportSynchronouslyWithProgress() { stopProgressTimer(); }

void ExportSynchronouslyWithProgress::setNotifyProgress(std::function<void(float)> notify)
{
    std::lock_guard lock(m_mutex);
    m_notifyProgress = std::move(notify);
}

bool ExportSynchronouslyWithProgress::hasProgressTimer() const
{
    std::lock_guard lock(m_mutex);
    return m_progressTimer != nullptr;
}

void ExportSynchronouslyWithProgress::stopProgressTimer()
{
    // The timer is taken out under the lock and invalidated outside it; a second call finds null
    // and does nothing.
    std::shared_ptr<dispatch::Timer> timer;
    {
        std::lock_guard lock(m_mutex);
        timer = std::move(m_progressTimer);
    }
    if (timer)
        timer->invalidate();
}

void ExportSynchronouslyWithProgress::notifyExportProgress()
{
    std::function<void(float)> notify;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock and called outside it, so a concurrent setNotifyProgress cannot
        // swap the callback mid-call.
        notify = m_notifyProgress;
    }
    if (notify)
        notify(m_session->progress());
}

void ExportSynchronouslyWithProgress::exportSynchronously()
{
    if (dispatch::isMainThread())
        zlog::error("Turbo: a synchronous export on the main thread stops its own progress timer");
    stopProgressTimer();
    // The timer is made here, before the export starts, so that the completion always finds and stops it.
    {
        std::lock_guard lock(m_mutex);
        m_progressTimer = dispatch::Timer::scheduled(progressInterval, true, [this](dispatch::Timer&) {
            notifyExportProgress();
        });
    }
    dispatch::Group group;
    group.enter();
    // The group is captured by reference; this holds because wait below keeps the frame alive
    // until leave has run.
    m_session->exportAsynchronously([this, &group] {
        const auto status = m_session->status();
        zlog::info("Export completed ", int64_t(status));
        if (status == av::AssetExportSession::Status::Failed)
            zlog::info("Export Failed ", m_session->error().message);
        stopProgressTimer();
        // A final report after stopping, so the listener gets the end progress even between ticks.
        notifyExportProgress();
        if (auto delegate = m_delegate.lock())
            delegate->exportSynchronuslyWithProgress(*this, int64_t(status), m_session->error());
        group.leave();
    });
    group.wait();
    zlog::info("Out Of Semaphore");
}
