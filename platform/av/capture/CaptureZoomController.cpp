// The capture device's zoom: a factor set at once or ramped on the run loop's clock, read where the ramp has
// got to whenever it is asked for.

#include <algorithm>
#include <cmath>

#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

// Gives the factor the ramp has reached, for callers that already hold m_mutex. Without a ramp
// this is m_zoom; otherwise it is from × 2^(±rate × elapsed seconds), so rate counts doublings or
// halvings a second. For example, a ramp from 1 to 4 at rate 2 gives 2 after 0.5 s and snaps to 4
// at 1 s.
double CaptureDevice::zoomFactorLocked() const
{
    if (!m_ramp)
        return m_zoom;
    const Ramp& ramp = *m_ramp;
    // Clamped at zero, so a clock reading before the start gives `from` and never a factor beyond
    // it.
    double elapsed = std::max(0.0, dispatch::RunLoop::main().now() - ramp.start);
    double direction = ramp.to >= ramp.from ? 1 : -1;
    double factor = ramp.from * std::exp2(direction * ramp.rate * elapsed);
    // Snapping to `to` once it is passed lets callers compare the result with ramp.to exactly.
    bool arrived = direction > 0 ? factor >= ramp.to : factor <= ramp.to;
    return arrived ? ramp.to : factor;
}

double CaptureDevice::videoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    double factor = zoomFactorLocked();
    // A ramp that has arrived is dropped when it is read; m_zoom already holds its target.
    if (m_ramp && factor == m_ramp->to)
        m_ramp.reset();
    return factor;
}

double CaptureDevice::maxAvailableVideoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    // Without an active format the maximum is 1, yet requireZoomFactorLocked rejects every factor
    // in that case.
    return m_activeFormat ? m_activeFormat->videoMaxZoomFactor() : 1;
}

void CaptureDevice::requireZoomFactorLocked(double factor) const
{
    // The negated test also rejects NaN, which fails both comparisons.
    if (!m_activeFormat || !(factor >= 1 && factor <= m_activeFormat->videoMaxZoomFactor()))
        raise(RangeException, "videoZoomFactor must lie between 1 and activeFormat.videoMaxZoomFactor");
}

void CaptureDevice::setVideoZoomFactor(double factor)
{
    configure("setVideoZoomFactor:", [&](Changes&) {
        requireZoomFactorLocked(factor);
        // Dropping any ramp makes the new factor take effect at once, rather than being overridden
        // by where the ramp has got to.
        m_ramp.reset();
        m_zoom = factor;
    });
}

void CaptureDevice::rampToVideoZoomFactor(double factor, float rate)
{
    configure("rampToVideoZoomFactor:withRate:", [&](Changes&) {
        requireZoomFactorLocked(factor);
        if (!(rate > 0))
            raise(InvalidArgumentException, "The ramp rate must be above 0");
        // Read before m_ramp is replaced, so a new ramp starts from where a running one has got
        // to, not from its target.
        double from = zoomFactorLocked();
        // m_zoom holds the target for the whole ramp, so it is already right once the ramp is
        // dropped on arrival.
        m_zoom = factor;
        m_ramp = Ramp{from, factor, rate, dispatch::RunLoop::main().now()};
    });
}

bool CaptureDevice::isRampingVideoZoom() const
{
    std::lock_guard lock(m_mutex);
    if (m_ramp && zoomFactorLocked() == m_ramp->to)
        m_ramp.reset();
    return m_ramp.has_value();
}

void CaptureDevice::cancelVideoZoomRamp()
{
    configure("cancelVideoZoomRamp", [&](Changes&) {
        if (m_ramp) {
            // The factor reached so far becomes the fixed one.
            m_zoom = zoomFactorLocked();
            m_ramp.reset();
        }
    });
}

}
