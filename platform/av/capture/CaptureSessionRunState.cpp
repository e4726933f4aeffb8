// Running the capture session: beginning and committing configuration, starting and stopping, interruptions and
// runtime errors, and the notifications they post. Apart from the graph (CaptureSession.cpp) because this is the
// session's run state, which starts and stops the frames and the sound but never changes what is joined to what.

#include "platform/av/capture/CaptureSession.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformException.h"

namespace av {

void CaptureSession::beginConfiguration()
{
    std::lock_guard lock(m_mutex);
    ++m_configurationDepth;
}

void CaptureSession::commitConfiguration()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_configurationDepth == 0) {
            zlog::warning("capture session: commitConfiguration without beginConfiguration");
            return;
        }
        --m_configurationDepth;
    }
    restartFramesIfRunning();
}

void CaptureSession::startRunning()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_configurationDepth > 0)
            throw PlatformException(
                GenericException,
                "startRunning may not be called between calls to beginConfiguration and commitConfiguration");
        if (m_running)
            return;
        m_running = true;
        startFramesLocked();
        startAudioLocked();
    }
    postNotification(capturesession::DidStartRunningNotification);
}

void CaptureSession::stopRunning()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
        stopFramesLocked();
        stopAudioLocked();
    }
    // Returns once no frame of this run is being rendered.
    if (!m_captureQueue->isCurrent())
        m_captureQueue->sync([] {});
    postNotification(capturesession::DidStopRunningNotification);
}

bool CaptureSession::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool CaptureSession::isInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_interrupted;
}

void CaptureSession::simulateRuntimeError(const Error& error)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        stopFramesLocked();
        stopAudioLocked();
    }
    plist::Dict details{{"code", error.code}, {"localizedDescription", error.message}};
    zlog::warning("capture session: runtime error ", error.code, " ", error.message);
    postNotification(capturesession::RuntimeErrorNotification, {{capturesession::ErrorKey, details}});
    postNotification(capturesession::DidStopRunningNotification);
}

void CaptureSession::simulateInterruption(int reason)
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        stopFramesLocked();
        stopAudioLocked();
    }
    postNotification(capturesession::WasInterruptedNotification, {{capturesession::InterruptionReasonKey, reason}});
}

void CaptureSession::simulateInterruptionEnded()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_interrupted)
            return;
        m_interrupted = false;
        startFramesLocked();
        startAudioLocked();
    }
    postNotification(capturesession::InterruptionEndedNotification);
}

void CaptureSession::postNotification(const char* name, const plist::Dict& userInfo)
{
    NotificationCenter::defaultCenter().post(name, this, userInfo);
}

void CaptureSession::restartFramesIfRunning()
{
    std::lock_guard lock(m_mutex);
    if (!m_running || m_configurationDepth > 0)
        return;
    stopFramesLocked();
    startFramesLocked();
    // The microphone goes on hearing through changes that leave it in the session.
    if (hasAudioInputLocked())
        startAudioLocked();
    else
        stopAudioLocked();
}

}
