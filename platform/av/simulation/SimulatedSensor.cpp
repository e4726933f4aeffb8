#include "platform/av/simulation/SimulatedSensor.h"

#include <algorithm>
#include <cmath>

#include "platform/av/simulation/WhiteBalanceModel.h"

namespace av::sensor {

double targetExposure(const SceneConditions& scene, float torchLevel, float bias, Point exposurePoint)
{
    // The torch lights the scene by up to a stop; things near the top of the frame are brighter, so metering
    // there asks for a little less exposure.
    return scene.exposureProduct / (1.0 + torchLevel) * std::exp2(double(bias))
        * std::exp2(0.5 * (exposurePoint.y - 0.5));
}

float focusedLensPosition(const SceneConditions& scene, Point focusPoint)
{
    // The subject under the point of interest sits a little nearer or farther than the centre's.
    return std::clamp(scene.focusLensPosition + 0.3f * float(focusPoint.y - 0.5), 0.0f, 1.0f);
}

ExposureValues autoExposure(double target, const CaptureDeviceFormat& format, double minFrameSeconds)
{
    double longest = std::min(minFrameSeconds, format.maxExposureDuration().seconds());
    double seconds = std::min(1.0 / 60, longest);
    double iso = std::clamp(target / seconds, double(format.minISO()), double(format.maxISO()));
    seconds = std::clamp(target / iso, format.minExposureDuration().seconds(), longest);
    return {seconds, float(iso)};
}

WhiteBalanceGains neutralGains(const SceneConditions& scene, float maxGain)
{
    WhiteBalanceGains gains = whitebalance::gainsForTemperatureAndTint(scene.light);
    return {std::min(gains.redGain, maxGain), std::min(gains.greenGain, maxGain), std::min(gains.blueGain, maxGain)};
}

double brightness(const SceneConditions& scene, double seconds, float iso, float torchLevel)
{
    return seconds * iso * (1.0 + torchLevel) / scene.exposureProduct;
}

ColourCast colourCast(const SceneConditions& scene, WhiteBalanceGains gains)
{
    WhiteBalanceGains neutral = whitebalance::gainsForTemperatureAndTint(scene.light);
    float green = gains.greenGain / neutral.greenGain;
    return {gains.redGain / neutral.redGain / green, 1, gains.blueGain / neutral.blueGain / green};
}

}
