// The capture device's active format and frame durations: a client's choice and a session preset's, each
// format starting at its default rate. The one group of settings that moves the others (zoom, exposure) into
// the new format's limits.

#include <algorithm>

#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::defaultFrameDuration;
using capturedevice::raise;

// Holds the camera's active format and its minimum and maximum frame durations, each read and
// written under m_mutex. Both ways of changing the format end in applyFormatLocked.
// setActiveFormat checks the format inside configure and afterwards calls the client-format
// listener, which the session uses to turn its preset to InputPriority. applyFormatForPreset takes
// the mutex itself, ignores the format already active, and notifies once the lock is released.
// setFrameDuration sets one end of the frame-duration range and moves the other end when needed.
CaptureDeviceFormatRef CaptureDevice::activeFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_activeFormat;
}

// Caller holds m_mutex. Both frame durations go back to the new format's default, so a rate chosen
// under the old format is dropped. The format is stored before meterLocked runs, so metering uses
// the new format and frame duration. Zoom, ISO and exposure are pulled inside the new limits: a
// zoom of 10 on a format whose maximum is 4 becomes 4. ActiveFormat is always recorded, but ISO
// and duration are recorded only when clamping changed them.
void CaptureDevice::applyFormatLocked(const CaptureDeviceFormatRef& format, Changes& changes)
{
    m_activeFormat = format;
    m_minFrameDuration = m_maxFrameDuration = defaultFrameDuration(*format);
    m_zoom = std::min(m_zoom, format->videoMaxZoomFactor());
    m_ramp.reset();
    float iso = std::clamp(m_ISO, format->minISO(), format->maxISO());
    double seconds =
        std::clamp(m_exposureSeconds, format->minExposureDuration().seconds(), format->maxExposureDuration().seconds());
    setExposureValuesLocked(seconds, iso, changes);
    changes.push_back(Key::ActiveFormat);
    meterLocked(changes);
}

void CaptureDevice::setActiveFormat(const CaptureDeviceFormatRef& format)
{
    // A null format or one missing from formats() raises before anything changes. The lambda
    // returns the listener instead of calling it, so it runs after configure returns.
    auto listener = configure("setActiveFormat:", [&](Changes& changes) {
        if (!format || std::find(formats().begin(), formats().end(), format) == formats().end())
            raise(InvalidArgumentException, "Unsupported format: not one of the device's formats");
        applyFormatLocked(format, changes);
        return m_clientFormatListener;
    });
    if (listener)
        listener();
}

void CaptureDevice::applyFormatForPreset(const CaptureDeviceFormatRef& format)
{
    Changes changes;
    {
        std::lock_guard lock(m_mutex);
        // Reapplying the format already active returns with no changes, so frame durations, zoom
        // and exposure are not reset.
        if (format == m_activeFormat)
            return;
        applyFormatLocked(format, changes);
    }
    // Observers are notified only after the mutex is released.
    notify(changes);
}

void CaptureDevice::setClientFormatListener(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_clientFormatListener = std::move(listener);
}

MediaTime CaptureDevice::activeVideoMinFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_minFrameDuration;
}

MediaTime CaptureDevice::activeVideoMaxFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_maxFrameDuration;
}

void CaptureDevice::setActiveVideoMinFrameDuration(const MediaTime& duration)
{
    setFrameDuration(duration, true, "setActiveVideoMinFrameDuration:");
}

void CaptureDevice::setActiveVideoMaxFrameDuration(const MediaTime& duration)
{
    setFrameDuration(duration, false, "setActiveVideoMaxFrameDuration:");
}

// With no active format, nothing happens. An invalid duration selects the format's default.
// Example: the maximum is 1/60 s and the minimum is set to 1/30 s; 0.0167 < 0.0333, so the maximum
// also becomes 1/30 s. This lambda records no change keys.
void CaptureDevice::setFrameDuration(const MediaTime& duration, bool minimum, const char* what)
{
    configure(what, [&](Changes&) {
        if (!m_activeFormat)
            return;
        MediaTime chosen = defaultFrameDuration(*m_activeFormat);
        if (duration.isValid()) {
            if (!m_activeFormat->supportsFrameDuration(duration))
                raise(InvalidArgumentException,
                      "Unsupported frame duration - use -activeFormat.videoSupportedFrameRateRanges");
            chosen = duration;
        }
        // The other end moves along so that the minimum never exceeds the maximum.
        if (minimum) {
            m_minFrameDuration = chosen;
            if (m_maxFrameDuration.seconds() < chosen.seconds())
                m_maxFrameDuration = chosen;
        } else {
            m_maxFrameDuration = chosen;
            if (m_minFrameDuration.seconds() > chosen.seconds())
                m_minFrameDuration = chosen;
        }
    });
}

}
