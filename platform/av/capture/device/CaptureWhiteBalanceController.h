#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDeviceKey.h"
#include "platform/av/media/codec/MediaType.h"

namespace av {

class CameraSensor;

// A capture device's white balance: its modes, gains locked by hand, and in an automatic mode the gains that make
// the sensor's light neutral. Held by the device, used under its lock; the setters throw for what the device
// refuses.
class CaptureWhiteBalanceController {
public:
    // The gains that keep the ones the device has now.
    static constexpr WhiteBalanceGains GainsCurrent{0, 0, 0};

    CaptureWhiteBalanceController(const CameraDescription& description, MediaType mediaType)
        : m_description(description), m_mediaType(mediaType)
    {
    }

    bool isModeSupported(WhiteBalanceMode mode) const;
    WhiteBalanceMode mode() const { return m_mode; }
    void setMode(WhiteBalanceMode mode, CaptureDeviceChanges& changes);
    WhiteBalanceGains gains() const { return m_gains; }
    bool isLockingWithCustomGainsSupported() const;
    void lockWithGains(WhiteBalanceGains gains, CaptureDeviceChanges& changes);

    // In an automatic mode the gains follow the sensor's light.
    void follow(const CameraSensor& sensor, CaptureDeviceChanges& changes);

private:
    const CameraDescription& m_description;
    const MediaType m_mediaType;
    WhiteBalanceMode m_mode = WhiteBalanceMode::ContinuousAutoWhiteBalance;
    WhiteBalanceGains m_gains;
};

}
