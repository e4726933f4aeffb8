/*
 * Holds a capture device's white balance mode and gains, checked against the description,
 * appending WhiteBalanceMode or DeviceWhiteBalanceGains to the caller's changes. In any mode but
 * Locked follow takes the sensor's neutral gains, so locked gains stay until the mode changes.
 */
#include "platform/av/capture/device/CaptureWhiteBalanceController.h"

#include "platform/av/capture/device/CameraSensor.h"
#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

bool CaptureWhiteBalanceController::isModeSupported(WhiteBalanceMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    switch (mode) {
    // Only continuous auto is offered to every video device; AutoWhiteBalance is refused on all of
    // them.
    case WhiteBalanceMode::ContinuousAutoWhiteBalance: return true;
    case WhiteBalanceMode::Locked: return m_description.whiteBalanceLock;
    case WhiteBalanceMode::AutoWhiteBalance: return false;   // as the platform's phones
    }
    // Reached only for a value outside the enumeration.
    return false;
}

void CaptureWhiteBalanceController::setMode(WhiteBalanceMode mode, CaptureDeviceChanges& changes)
{
    if (!isModeSupported(mode))
        raise(InvalidArgumentException, "Unsupported white balance mode - use isWhiteBalanceModeSupported:");
    m_mode = mode;
    changes.push_back(CaptureDeviceKey::WhiteBalanceMode);
}

bool CaptureWhiteBalanceController::isLockingWithCustomGainsSupported() const
{
    return m_description.manualControls && m_description.whiteBalanceLock;
}

void CaptureWhiteBalanceController::lockWithGains(WhiteBalanceGains gains, CaptureDeviceChanges& changes)
{
    if (!isLockingWithCustomGainsSupported())
        raise(InvalidArgumentException, "Locking white balance with custom gains is not supported");
    m_mode = WhiteBalanceMode::Locked;
    changes.push_back(CaptureDeviceKey::WhiteBalanceMode);
    // GainsCurrent locks at the gains the device has now, without checking or listing them.
    if (gains == GainsCurrent)
        return;
    // Each gain must lie from 1 to maxWhiteBalanceGain: with a maximum of 4, gains of 2, 1 and 4.5
    // throw on blue, and NaN fails too.
    for (float gain : {gains.redGain, gains.greenGain, gains.blueGain})
        if (!(gain >= 1 && gain <= m_description.maxWhiteBalanceGain))
            raise(InvalidArgumentException, "Each white balance gain must lie between 1 and maxWhiteBalanceGain");
    if (!(gains == m_gains)) {
        m_gains = gains;
        changes.push_back(CaptureDeviceKey::DeviceWhiteBalanceGains);
    }
}

void CaptureWhiteBalanceController::follow(const CameraSensor& sensor, CaptureDeviceChanges& changes)
{
    if (m_mode == WhiteBalanceMode::Locked)
        return;
    // The sensor's gains are bounded by the description's maximum, and listed only when they
    // differ from the current ones.
    WhiteBalanceGains gains = sensor.neutralGains(m_description.maxWhiteBalanceGain);
    if (!(gains == m_gains)) {
        m_gains = gains;
        changes.push_back(CaptureDeviceKey::DeviceWhiteBalanceGains);
    }
}

}
