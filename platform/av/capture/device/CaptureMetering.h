#pragma once
#include <memory>

#include "platform/av/capture/device/CameraSensor.h"
#include "platform/av/capture/device/CaptureDeviceKey.h"
#include "platform/av/media/codec/MediaType.h"

namespace av {

class CaptureExposureController;
class CaptureFlashController;
class CaptureFocusController;
class CaptureFormatController;
class CaptureWhiteBalanceController;

// How a capture device follows the light: the automatic modes' choice of lens position, exposure and gains
// whenever a setting or the sensor changes, and what the sensor sees now for the frames and photos. The simulated
// camera's answer to the settings, not something a client sets. Held by the device with the controllers it
// reads, used under the device's lock.
class CaptureMetering {
public:
    struct Controllers {
        CaptureFormatController& format;
        CaptureFlashController& flash;
        CaptureFocusController& focus;
        CaptureExposureController& exposure;
        CaptureWhiteBalanceController& whiteBalance;
    };

    CaptureMetering(MediaType mediaType, std::shared_ptr<const CameraSensor> sensor, Controllers controllers)
        : m_mediaType(mediaType), m_sensor(std::move(sensor)), m_controllers(controllers)
    {
    }

    const CameraSensor& sensor() const { return *m_sensor; }
    // The light changed and with it the sensor; meter() then follows it.
    void setSensor(std::shared_ptr<const CameraSensor> sensor) { m_sensor = std::move(sensor); }
    // The automatic modes of a camera with a format follow the sensor, and the exposure's distance from its
    // target is taken again.
    void meter(CaptureDeviceChanges& changes);
    // How far the exposure now is from its target, in stops.
    float exposureTargetOffset() const;
    // What the sensor makes of the exposure, the torch and the gains.
    double brightness() const;
    sensor::ColourCast colourCast() const;
    float defocus() const;

private:
    const MediaType m_mediaType;
    std::shared_ptr<const CameraSensor> m_sensor;   // never null
    Controllers m_controllers;
};

}
