/*
 * Carries out the run-state changes that can fail to happen: commitConfiguration removes one level
 * of nesting, start and stop change m_running only when it differs, and endInterruption clears the
 * flag only when it is set. Each returns true only when something changed.
 */
#include "platform/av/capture/CaptureSessionRunState.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"

namespace av {

bool CaptureSessionRunState::commitConfiguration()
{
    if (m_configurationDepth == 0) {
        zlog::warning("capture session: commitConfiguration without beginConfiguration");
        return false;
    }
    --m_configurationDepth;
    return true;
}

bool CaptureSessionRunState::start()
{
    // The depth is checked first, so even an already running session throws here.
    if (m_configurationDepth > 0)
        throw PlatformException(
            GenericException,
            "startRunning may not be called between calls to beginConfiguration and commitConfiguration");
    if (m_running)
        return false;
    m_running = true;
    return true;
}

bool CaptureSessionRunState::stop()
{
    if (!m_running)
        return false;
    m_running = false;
    return true;
}

bool CaptureSessionRunState::endInterruption()
{
    if (!m_interrupted)
        return false;
    m_interrupted = false;
    return true;
}

}
