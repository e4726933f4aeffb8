// How the capture device follows the light: the automatic modes' choice of lens position, exposure and gains
// whenever a setting or the sensor changes, and what the sensor sees now for the frames and photos. Apart from
// the settings because it is the simulated camera's answer to them, not something a client sets.

#include <cmath>

#include "platform/av/capture/CameraSensor.h"
#include "platform/av/capture/CaptureDevice.h"

namespace av {

// Runs the automatic modes against the current CameraSensor. meterLocked runs with m_mutex held
// after a format change, and sensorChanged runs it when the sensor is replaced. For each mode that
// is not locked it updates lens position, exposure duration and ISO, and white-balance gains. It
// records a Key only for values that actually changed. currentExposure takes a snapshot, under the
// mutex, of what the sensor produces for the present settings.
double CaptureDevice::targetExposureLocked() const
{
    return m_sensor->targetExposure(m_torchLevel, m_bias, m_exposurePoint);
}

float CaptureDevice::offsetLocked() const
{
    // The offset is in stops. Example: 1/60 s at ISO 200 gives 3.33; against a target of 1.67 the
    // offset is log2(2) = 1, one stop over.
    return float(std::log2(m_exposureSeconds * m_ISO / targetExposureLocked()));
}

// Values equal to the current ones add no key, so callers may pass unchanged values without
// causing a notification.
void CaptureDevice::setExposureValuesLocked(double seconds, float iso, Changes& changes)
{
    if (seconds != m_exposureSeconds) {
        m_exposureSeconds = seconds;
        changes.push_back(Key::ExposureDuration);
    }
    if (iso != m_ISO) {
        m_ISO = iso;
        changes.push_back(Key::ISO);
    }
}

void CaptureDevice::meterLocked(Changes& changes)
{
    // Only video devices with an active format are metered; an audio device never changes here.
    if (m_mediaType != MediaType::Video || !m_activeFormat)
        return;

    // Focus follows the sensor only when focus is not locked and the device description has
    // autofocus.
    if (m_focusMode != FocusMode::Locked && m_description.autofocus) {
        float wanted = m_sensor->focusedLensPosition(m_focusPoint);
        if (wanted != m_lensPosition) {
            m_lensPosition = wanted;
            changes.push_back(Key::LensPosition);
        }
    }

    if (m_exposureMode == ExposureMode::AutoExpose || m_exposureMode == ExposureMode::ContinuousAutoExposure) {
        // The sensor picks a duration and ISO for the format, with the minimum frame duration
        // passed as a limit on the exposure.
        auto chosen = m_sensor->autoExposure(targetExposureLocked(), *m_activeFormat, m_minFrameDuration.seconds());
        setExposureValuesLocked(chosen.seconds, chosen.ISO, changes);
    }

    if (m_whiteBalanceMode != WhiteBalanceMode::Locked) {
        WhiteBalanceGains gains = m_sensor->neutralGains(maxWhiteBalanceGain());
        if (!(gains == m_gains)) {
            m_gains = gains;
            changes.push_back(Key::DeviceWhiteBalanceGains);
        }
    }

    // Recomputed on every pass, whatever the exposure mode, so with manual exposure it reports how
    // far the chosen values miss the target.
    float offset = offsetLocked();
    if (offset != m_lastOffset) {
        m_lastOffset = offset;
        changes.push_back(Key::ExposureTargetOffset);
    }
}

void CaptureDevice::sensorChanged(std::shared_ptr<const CameraSensor> sensor)
{
    Changes changes;
    {
        std::lock_guard lock(m_mutex);
        // The sensor is swapped and metered under one lock, so no reader sees the new sensor with
        // the old settings.
        m_sensor = std::move(sensor);
        meterLocked(changes);
    }
    notify(changes);
}

CaptureDevice::Exposure CaptureDevice::currentExposure() const
{
    std::lock_guard lock(m_mutex);
    Exposure exposure;
    exposure.brightness = m_sensor->brightness(m_exposureSeconds, m_ISO, m_torchLevel);
    auto cast = m_sensor->colourCast(m_gains);
    exposure.red = cast.red;
    exposure.green = cast.green;
    exposure.blue = cast.blue;
    // The shown magnification is the lens's own magnification multiplied by the current zoom.
    exposure.magnification = m_description.magnification * zoomFactorLocked();
    exposure.lensPosition = m_lensPosition;
    // Zero once focus has settled on the focus point; with locked focus it grows as the sensor's
    // in-focus position moves away.
    exposure.defocus = std::abs(m_lensPosition - m_sensor->focusedLensPosition(m_focusPoint));
    exposure.ISO = m_ISO;
    exposure.exposureSeconds = m_exposureSeconds;
    exposure.gains = m_gains;
    return exposure;
}

}
