#pragma once
#include "platform/av/capture/device/CameraSensor.h"
#include "platform/av/simulation/SceneConditions.h"

namespace av {

// How the simulated camera's automatic modes and pictures follow one scene. Pure functions of the scene and of
// the camera's settings, so the device only keeps state and tells its observers.
class SimulatedSensor final : public CameraSensor {
public:
    explicit SimulatedSensor(const SceneConditions& scene) : m_scene(scene) {}

    double targetExposure(float torchLevel, float bias, Point exposurePoint) const override;
    // The shutter at 1/60 s where it can, the ISO making up the rest.
    sensor::ExposureValues autoExposure(double target, const CaptureDeviceFormat& format,
                                        double minFrameSeconds) const override;
    float focusedLensPosition(Point focusPoint) const override;
    WhiteBalanceGains neutralGains(float maxGain) const override;
    double brightness(double seconds, float iso, float torchLevel) const override;
    // None when the gains are neutral.
    sensor::ColourCast colourCast(WhiteBalanceGains gains) const override;
    // The white-balance model of WhiteBalanceModel.h.
    WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint values) const override;
    TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains) const override;

private:
    const SceneConditions m_scene;
};

}
