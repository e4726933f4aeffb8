#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/foundation/Geometry.h"

namespace av {

namespace sensor {
struct ExposureValues {
    double seconds = 0;
    float ISO = 0;
};
struct ColourCast {
    float red = 1, green = 1, blue = 1;
};
}

// A camera's sensor under the light in front of it now: what the device's automatic modes settle on and how
// bright and how tinted its pictures come out for the device's settings. The device keeps its settings and
// asks; the hardware hands each camera a new sensor when the light changes, so one never changes under a
// device's feet. Implemented by the simulated phones (av/simulation).
class CameraSensor {
public:
    virtual ~CameraSensor() = default;

    // The exposure (seconds times ISO) a correct picture needs with the torch, the bias and the metering point.
    virtual double targetExposure(float torchLevel, float bias, Point exposurePoint) const = 0;
    // What automatic exposure chooses for the target within the format and the frame duration.
    virtual sensor::ExposureValues autoExposure(double target, const CaptureDeviceFormat& format,
                                                double minFrameSeconds) const = 0;
    // The lens position continuous focus settles on for the subject under the point of interest.
    virtual float focusedLensPosition(Point focusPoint) const = 0;
    // The gains that make the light neutral, within the device's largest gain.
    virtual WhiteBalanceGains neutralGains(float maxGain) const = 0;
    // Brightness of a picture taken with these values: 1 for a correct exposure, 2 a stop over.
    virtual double brightness(double seconds, float iso, float torchLevel) const = 0;
    // The cast the gains leave on the light, green held at 1.
    virtual sensor::ColourCast colourCast(WhiteBalanceGains gains) const = 0;

    // The white-balance model: gains that make a light of this colour neutral, and back.
    virtual WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint values) const = 0;
    virtual TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains) const = 0;
};

}
