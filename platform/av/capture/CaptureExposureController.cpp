// The capture device's exposure: its modes, point of interest, custom duration and ISO, and the target bias.
// What an automatic mode chooses is the metering's (CaptureDeviceMetering.cpp).

#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::isUnitPoint;
using capturedevice::raise;

// Only video devices support any exposure mode; Custom also needs manual controls in the
// description.
bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    return mode != ExposureMode::Custom || m_description.manualControls;
}

ExposureMode CaptureDevice::exposureMode() const
{
    std::lock_guard lock(m_mutex);
    return m_exposureMode;
}

void CaptureDevice::setExposureMode(ExposureMode mode)
{
    // configure checks the configuration lock and runs this under the device mutex; observers hear
    // ExposureMode plus whatever the metering changes, once the mutex is released.
    configure("setExposureMode:", [&](Changes& changes) {
        if (!isExposureModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported exposure mode - use isExposureModeSupported:");
        m_exposureMode = mode;
        changes.push_back(Key::ExposureMode);
        meterLocked(changes);
    });
}

Point CaptureDevice::exposurePointOfInterest() const
{
    std::lock_guard lock(m_mutex);
    return m_exposurePoint;
}

void CaptureDevice::setExposurePointOfInterest(Point point)
{
    configure("setExposurePointOfInterest:", [&](Changes& changes) {
        if (!isExposurePointOfInterestSupported())
            raise(InvalidArgumentException, "Setting exposurePointOfInterest is not supported by this device");
        if (!isUnitPoint(point))
            raise(InvalidArgumentException, "The exposure point of interest must lie between (0, 0) and (1, 1)");
        // The point itself adds no key; observers hear only what the re-meter changes.
        m_exposurePoint = point;
        meterLocked(changes);
    });
}

MediaTime CaptureDevice::exposureDuration() const
{
    std::lock_guard lock(m_mutex);
    // The duration is kept in seconds and rebuilt on a nanosecond timescale at each read.
    return MediaTime::makeWithSeconds(m_exposureSeconds, 1000000000);
}

float CaptureDevice::ISO() const
{
    std::lock_guard lock(m_mutex);
    return m_ISO;
}

void CaptureDevice::setExposureModeCustom(const MediaTime& duration, float iso, SyncCompletion completion)
{
    configure("setExposureModeCustomWithDuration:ISO:completionHandler:", [&](Changes& changes) {
        if (!isExposureModeSupported(ExposureMode::Custom) || !m_activeFormat)
            raise(InvalidArgumentException, "Custom exposure is not supported by this device");
        // An invalid duration keeps the current one and ISOCurrent keeps the current ISO, so
        // either may be changed alone.
        double seconds = m_exposureSeconds;
        if (duration.isValid()) {
            seconds = duration.seconds();
            // The limits get 1e-12 s of slack, so a duration equal to a limit is not refused over
            // rounding.
            if (seconds < m_activeFormat->minExposureDuration().seconds() - 1e-12
                || seconds > m_activeFormat->maxExposureDuration().seconds() + 1e-12)
                raise(InvalidArgumentException, "The exposure duration lies outside the active format's limits");
        }
        float newISO = m_ISO;
        if (iso != ISOCurrent) {
            // The negated range test makes a NaN ISO fail and throw.
            if (!(iso >= m_activeFormat->minISO() && iso <= m_activeFormat->maxISO()))
                raise(InvalidArgumentException, "The ISO lies outside the active format's limits");
            newISO = iso;
        }
        // The mode is set only after both checks pass, so a refused value leaves the device
        // unchanged.
        m_exposureMode = ExposureMode::Custom;
        changes.push_back(Key::ExposureMode);
        setExposureValuesLocked(seconds, newISO, changes);
        meterLocked(changes);
    });
    // The completion is posted only after configure returns normally; a throw skips it.
    completeOnMain(std::move(completion));
}

float CaptureDevice::exposureTargetBias() const
{
    std::lock_guard lock(m_mutex);
    return m_bias;
}

void CaptureDevice::setExposureTargetBias(float bias, SyncCompletion completion)
{
    configure("setExposureTargetBias:completionHandler:", [&](Changes& changes) {
        // NaN fails this test and throws; the new bias takes effect through the re-meter below.
        if (!(bias >= minExposureTargetBias() && bias <= maxExposureTargetBias()))
            raise(InvalidArgumentException, "The exposure target bias lies outside the device's limits");
        m_bias = bias;
        meterLocked(changes);
    });
    completeOnMain(std::move(completion));
}

float CaptureDevice::exposureTargetOffset() const
{
    std::lock_guard lock(m_mutex);
    // Computed by offsetLocked on each read rather than kept in a field.
    return offsetLocked();
}

}
