#include "platform/av/simulation/SimulatedSensor.h"

#include <algorithm>
#include <cmath>

#include "platform/av/simulation/WhiteBalanceModel.h"

namespace av {

double SimulatedSensor::targetExposure(float torchLevel, float bias, Point exposurePoint) const
{
    // The torch lights the scene by up to a stop; things near the top of the frame are brighter, so metering
    // there asks for a little less exposure.
    return m_scene.exposureProduct / (1.0 + torchLevel) * std::exp2(double(bias))
        * std::exp2(0.5 * (exposurePoint.y - 0.5));
}

float SimulatedSensor::focusedLensPosition(Point focusPoint) const
{
    // The subject under the point of interest sits a little nearer or farther than the centre's.
    return std::clamp(m_scene.focusLensPosition + 0.3f * float(focusPoint.y - 0.5), 0.0f, 1.0f);
}

sensor::ExposureValues SimulatedSensor::autoExposure(double target, const CaptureDeviceFormat& format,
                                                     double minFrameSeconds) const
{
    double longest = std::min(minFrameSeconds, format.maxExposureDuration().seconds());
    double seconds = std::min(1.0 / 60, longest);
    double iso = std::clamp(target / seconds, double(format.minISO()), double(format.maxISO()));
    seconds = std::clamp(target / iso, format.minExposureDuration().seconds(), longest);
    return {seconds, float(iso)};
}

WhiteBalanceGains SimulatedSensor::neutralGains(float maxGain) const
{
    WhiteBalanceGains gains = whitebalance::gainsForTemperatureAndTint(m_scene.light);
    return {std::min(gains.redGain, maxGain), std::min(gains.greenGain, maxGain), std::min(gains.blueGain, maxGain)};
}

double SimulatedSensor::brightness(double seconds, float iso, float torchLevel) const
{
    return seconds * iso * (1.0 + torchLevel) / m_scene.exposureProduct;
}

sensor::ColourCast SimulatedSensor::colourCast(WhiteBalanceGains gains) const
{
    WhiteBalanceGains neutral = whitebalance::gainsForTemperatureAndTint(m_scene.light);
    float green = gains.greenGain / neutral.greenGain;
    return {gains.redGain / neutral.redGain / green, 1, gains.blueGain / neutral.blueGain / green};
}

WhiteBalanceGains SimulatedSensor::gainsForTemperatureAndTint(TemperatureAndTint values) const
{
    return whitebalance::gainsForTemperatureAndTint(values);
}

TemperatureAndTint SimulatedSensor::temperatureAndTintForGains(WhiteBalanceGains gains) const
{
    return whitebalance::temperatureAndTintForGains(gains);
}

}
