#pragma once
#include "platform/av/capture/CaptureDeviceFormat.h"
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/simulation/SceneConditions.h"
#include "platform/foundation/Geometry.h"

namespace av::sensor {

// How the simulated camera's automatic modes and pictures follow the scene. Pure functions of the scene and
// of the camera's settings, so the device only keeps state and tells its observers.

// The exposure (seconds times ISO) a correct picture needs with the torch, the bias and the metering point.
double targetExposure(const SceneConditions& scene, float torchLevel, float bias, Point exposurePoint);

// The lens position continuous focus settles on for the subject under the point of interest.
float focusedLensPosition(const SceneConditions& scene, Point focusPoint);

struct ExposureValues {
    double seconds = 0;
    float ISO = 0;
};
// What automatic exposure chooses for the target within the format and the frame duration: the shutter at
// 1/60 s where it can, the ISO making up the rest.
ExposureValues autoExposure(double target, const CaptureDeviceFormat& format, double minFrameSeconds);

// The gains that make the scene's light neutral, within the device's largest gain.
WhiteBalanceGains neutralGains(const SceneConditions& scene, float maxGain);

// Brightness of a picture taken with these values: 1 for a correct exposure, 2 a stop over.
double brightness(const SceneConditions& scene, double seconds, float iso, float torchLevel);

struct ColourCast {
    float red = 1, green = 1, blue = 1;
};
// The cast the gains leave on the scene's light, green held at 1; none when the gains are neutral.
ColourCast colourCast(const SceneConditions& scene, WhiteBalanceGains gains);

}
