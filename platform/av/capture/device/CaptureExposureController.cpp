/*
 * Keeps a capture device's exposure state and checks each setter against the device description
 * and the active format, throwing through raise for what they refuse. Setters that change a value
 * observers follow append its CaptureDeviceKey to the caller's changes list. In an automatic mode
 * follow lets the sensor choose duration and ISO for the target exposure, and updateOffset then
 * records how many stops the exposure lies from that target. clampTo keeps the current values
 * inside a newly active format.
 */
#include "platform/av/capture/device/CaptureExposureController.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/device/CameraSensor.h"
#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::isUnitPoint;
using capturedevice::raise;

// Only a video device has exposure modes, and Custom also needs the description's manual controls:
// an audio device refuses every mode, and a video device without manual controls accepts all but
// Custom.
bool CaptureExposureController::isModeSupported(ExposureMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    return mode != ExposureMode::Custom || m_description.manualControls;
}

void CaptureExposureController::setMode(ExposureMode mode, CaptureDeviceChanges& changes)
{
    if (!isModeSupported(mode))
        raise(InvalidArgumentException, "Unsupported exposure mode - use isExposureModeSupported:");
    // ExposureMode is listed even when the mode is unchanged, unlike duration and ISO, which
    // setValues lists only when they move.
    m_mode = mode;
    changes.push_back(CaptureDeviceKey::ExposureMode);
}

void CaptureExposureController::setPointOfInterest(Point point)
{
    if (!isPointOfInterestSupported())
        raise(InvalidArgumentException, "Setting exposurePointOfInterest is not supported by this device");
    if (!isUnitPoint(point))
        raise(InvalidArgumentException, "The exposure point of interest must lie between (0, 0) and (1, 1)");
    m_point = point;
}

void CaptureExposureController::setCustom(const MediaTime& duration, float iso, const CaptureDeviceFormat* format,
                                          CaptureDeviceChanges& changes)
{
    // A missing format is refused like an unsupported mode, since the limits below come from it.
    if (!isModeSupported(ExposureMode::Custom) || !format)
        raise(InvalidArgumentException, "Custom exposure is not supported by this device");
    // Starting from the current values lets an invalid duration or ISOCurrent leave that part as
    // it is.
    double seconds = m_seconds;
    if (duration.isValid()) {
        seconds = duration.seconds();
        // The 1e-12 s slack lets a duration equal to a limit up to rounding pass: with a minimum
        // of 1/1000 s, 0.000999999999999 s is accepted while 0.0009 s throws.
        if (seconds < format->minExposureDuration().seconds() - 1e-12
            || seconds > format->maxExposureDuration().seconds() + 1e-12)
            raise(InvalidArgumentException, "The exposure duration lies outside the active format's limits");
    }
    float newISO = m_ISO;
    if (iso != ISOCurrent) {
        // The negated range test makes a NaN ISO fail and throw as well.
        if (!(iso >= format->minISO() && iso <= format->maxISO()))
            raise(InvalidArgumentException, "The ISO lies outside the active format's limits");
        newISO = iso;
    }
    // The mode becomes Custom only after both checks pass, so a throw leaves mode, duration and
    // ISO as they were.
    m_mode = ExposureMode::Custom;
    changes.push_back(CaptureDeviceKey::ExposureMode);
    setValues(seconds, newISO, changes);
}

void CaptureExposureController::setBias(float bias)
{
    if (!(bias >= m_description.minExposureTargetBias && bias <= m_description.maxExposureTargetBias))
        raise(InvalidArgumentException, "The exposure target bias lies outside the device's limits");
    m_bias = bias;
}

void CaptureExposureController::clampTo(const CaptureDeviceFormat& format, CaptureDeviceChanges& changes)
{
    // Clamping moves only values outside the new format: ISO 50 in a format of 64 to 2000 becomes
    // 64 and lists ISO, while an in-range duration stays and lists nothing.
    float iso = std::clamp(m_ISO, format.minISO(), format.maxISO());
    double seconds =
        std::clamp(m_seconds, format.minExposureDuration().seconds(), format.maxExposureDuration().seconds());
    setValues(seconds, iso, changes);
}

void CaptureExposureController::setValues(double seconds, float iso, CaptureDeviceChanges& changes)
{
    // Exact comparison, so metering under unchanged light lists no key.
    if (seconds != m_seconds) {
        m_seconds = seconds;
        changes.push_back(CaptureDeviceKey::ExposureDuration);
    }
    if (iso != m_ISO) {
        m_ISO = iso;
        changes.push_back(CaptureDeviceKey::ISO);
    }
}

double CaptureExposureController::targetExposure(const CameraSensor& sensor, float torchLevel) const
{
    return sensor.targetExposure(torchLevel, m_bias, m_point);
}

void CaptureExposureController::follow(const CameraSensor& sensor, float torchLevel, const CaptureDeviceFormat& format,
                                       double minFrameSeconds, CaptureDeviceChanges& changes)
{
    // Locked and Custom keep their values; only the two automatic modes hand exposure to the
    // sensor.
    if (m_mode != ExposureMode::AutoExpose && m_mode != ExposureMode::ContinuousAutoExposure)
        return;
    auto chosen = sensor.autoExposure(targetExposure(sensor, torchLevel), format, minFrameSeconds);
    setValues(chosen.seconds, chosen.ISO, changes);
}

float CaptureExposureController::offset(const CameraSensor& sensor, float torchLevel) const
{
    // Stops are log2 of the actual exposure, seconds times ISO, over the target: 1/60 s at ISO 100
    // against a target of 1/30 s at ISO 100 gives log2(0.5) = -1.
    return float(std::log2(m_seconds * m_ISO / targetExposure(sensor, torchLevel)));
}

void CaptureExposureController::updateOffset(const CameraSensor& sensor, float torchLevel,
                                             CaptureDeviceChanges& changes)
{
    float now = offset(sensor, torchLevel);
    // Compared with the last recorded offset, so the key is listed only when the value observers
    // saw would differ.
    if (now != m_lastOffset) {
        m_lastOffset = now;
        changes.push_back(CaptureDeviceKey::ExposureTargetOffset);
    }
}

}
