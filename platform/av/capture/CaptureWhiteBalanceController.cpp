// The capture device's white balance: its modes, gains locked by hand, and the conversions between gains and
// temperature and tint, which are the sensor's.

#include "platform/av/capture/CameraSensor.h"
#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

// A non-video device supports no mode. A video device always supports continuous auto, never plain
// auto, and supports Locked only when its description allows a white-balance lock.
bool CaptureDevice::isWhiteBalanceModeSupported(WhiteBalanceMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    switch (mode) {
    case WhiteBalanceMode::ContinuousAutoWhiteBalance: return true;
    case WhiteBalanceMode::Locked: return m_description.whiteBalanceLock;
    case WhiteBalanceMode::AutoWhiteBalance: return false;   // as the platform's phones
    }
    return false;
}

WhiteBalanceMode CaptureDevice::whiteBalanceMode() const
{
    std::lock_guard lock(m_mutex);
    return m_whiteBalanceMode;
}

void CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode)
{
    configure("setWhiteBalanceMode:", [&](Changes& changes) {
        // The support check runs inside the configuration closure, so an unsupported mode raises
        // before the mode is written.
        if (!isWhiteBalanceModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported white balance mode - use isWhiteBalanceModeSupported:");
        m_whiteBalanceMode = mode;
        // The mode key is recorded even when the new mode equals the old one.
        changes.push_back(Key::WhiteBalanceMode);
        meterLocked(changes);
    });
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains() const
{
    std::lock_guard lock(m_mutex);
    return m_gains;
}

WhiteBalanceGains CaptureDevice::grayWorldDeviceWhiteBalanceGains() const
{
    std::lock_guard lock(m_mutex);
    // The gray-world gains are the sensor's neutral gains, capped at maxWhiteBalanceGain.
    return m_sensor->neutralGains(maxWhiteBalanceGain());
}

bool CaptureDevice::isLockingWhiteBalanceWithCustomDeviceGainsSupported() const
{
    // Custom-gain locking needs both manual controls and the white-balance lock.
    return m_description.manualControls && m_description.whiteBalanceLock;
}

void CaptureDevice::setWhiteBalanceModeLocked(WhiteBalanceGains gains, SyncCompletion completion)
{
    configure("setWhiteBalanceModeLockedWithDeviceWhiteBalanceGains:completionHandler:", [&](Changes& changes) {
        if (!isLockingWhiteBalanceWithCustomDeviceGainsSupported())
            raise(InvalidArgumentException, "Locking white balance with custom gains is not supported");
        m_whiteBalanceMode = WhiteBalanceMode::Locked;
        changes.push_back(Key::WhiteBalanceMode);
        // WhiteBalanceGainsCurrent locks at the gains already in use and leaves them unchanged.
        if (gains == WhiteBalanceGainsCurrent)
            return;
        for (float gain : {gains.redGain, gains.greenGain, gains.blueGain})
            if (!(gain >= 1 && gain <= maxWhiteBalanceGain()))
                raise(InvalidArgumentException, "Each white balance gain must lie between 1 and maxWhiteBalanceGain");
        // The gains key is recorded only when the gains really change.
        if (!(gains == m_gains)) {
            m_gains = gains;
            changes.push_back(Key::DeviceWhiteBalanceGains);
        }
    });
    // The completion is passed on only after the configuration closure has finished.
    completeOnMain(std::move(completion));
}

TemperatureAndTint CaptureDevice::temperatureAndTintValuesForDeviceWhiteBalanceGains(WhiteBalanceGains gains) const
{
    // This converts only the argument, through the sensor; the device's current mode and gains are
    // not read.
    return m_sensor->temperatureAndTintForGains(gains);
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGainsForTemperatureAndTintValues(TemperatureAndTint values) const
{
    return m_sensor->gainsForTemperatureAndTint(values);
}

}
