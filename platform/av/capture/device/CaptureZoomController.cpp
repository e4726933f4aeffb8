/*
 * Keeps the zoom factor either as a settled value or as an exponential ramp timed on the main run
 * loop's clock. setFactor and rampTo check the factor against the active format first. A ramp
 * stores its start factor, its target, its rate and its start time, and currentFactor works out
 * the position on every read. factor and isRamping end a ramp once it has reached its target,
 * which is why the ramp is mutable; cancelRamp and limitTo settle it at once.
 */
#include "platform/av/capture/device/CaptureZoomController.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

double CaptureZoomController::currentFactor() const
{
    if (!m_ramp)
        return m_zoom;
    const Ramp& ramp = *m_ramp;
    // Taking the max with 0 keeps a clock reading earlier than the start from running the ramp
    // backwards.
    double elapsed = std::max(0.0, dispatch::RunLoop::main().now() - ramp.start);
    double direction = ramp.to >= ramp.from ? 1 : -1;
    // The rate counts doublings, or halvings when zooming out, per unit of the clock. From 1
    // towards 4 at rate 2, the factor is 2 at elapsed 0.5 and is clamped to 4 from elapsed 1 on.
    double factor = ramp.from * std::exp2(direction * ramp.rate * elapsed);
    bool arrived = direction > 0 ? factor >= ramp.to : factor <= ramp.to;
    return arrived ? ramp.to : factor;
}

double CaptureZoomController::factor() const
{
    double factor = currentFactor();
    if (m_ramp && factor == m_ramp->to)
        m_ramp.reset();
    return factor;
}

bool CaptureZoomController::isRamping() const
{
    if (m_ramp && currentFactor() == m_ramp->to)
        m_ramp.reset();
    return m_ramp.has_value();
}

void CaptureZoomController::requireFactor(double factor, const CaptureDeviceFormat* format)
{
    // The negated range test rejects NaN as well as out-of-range values.
    if (!format || !(factor >= 1 && factor <= format->videoMaxZoomFactor()))
        raise(RangeException, "videoZoomFactor must lie between 1 and activeFormat.videoMaxZoomFactor");
}

void CaptureZoomController::setFactor(double factor, const CaptureDeviceFormat* format)
{
    requireFactor(factor, format);
    m_ramp.reset();
    m_zoom = factor;
}

void CaptureZoomController::rampTo(double factor, float rate, const CaptureDeviceFormat* format)
{
    requireFactor(factor, format);
    if (!(rate > 0))
        raise(InvalidArgumentException, "The ramp rate must be above 0");
    // The start factor is read before the new ramp replaces any old one, so a ramp started during
    // another one continues from where that one had got to.
    double from = currentFactor();
    // The target goes into m_zoom at once, so when the ramp ends on arrival the settled value is
    // already right.
    m_zoom = factor;
    m_ramp = Ramp{from, factor, rate, dispatch::RunLoop::main().now()};
}

void CaptureZoomController::cancelRamp()
{
    if (m_ramp) {
        // The zoom is frozen at the ramp's current position, not at its target.
        m_zoom = currentFactor();
        m_ramp.reset();
    }
}

void CaptureZoomController::limitTo(double maxFactor)
{
    // With a ramp under way m_zoom holds its target, so the zoom jumps to that target bounded by
    // maxFactor, not to where the ramp had got to.
    m_zoom = std::min(m_zoom, maxFactor);
    m_ramp.reset();
}

}
