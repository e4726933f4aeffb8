#include "platform/av/simulation/WhiteBalanceModel.h"

#include <algorithm>
#include <cmath>

namespace av::whitebalance {

namespace {

// Daylight of 5000 K needs a red gain of 2.0 and a blue gain of 1.6; 3000 K needs 1.4 and 2.6.
constexpr double referenceMired = 200;   // 5000 K
const double redAtReference = std::log(2.0);
const double blueAtReference = std::log(1.6);
const double redSlope = (std::log(2.0) - std::log(1.4)) / (1e6 / 3000 - referenceMired);
const double blueSlope = (std::log(2.6) - std::log(1.6)) / (1e6 / 3000 - referenceMired);
constexpr double tintSlope = 0.002;   // 150 of tint moves both ratios by e^0.3

}

WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint values)
{
    double mired = 1e6 / double(values.temperature);
    double redRatio = std::exp(redAtReference - redSlope * (mired - referenceMired) + tintSlope * values.tint);
    double blueRatio = std::exp(blueAtReference + blueSlope * (mired - referenceMired) + tintSlope * values.tint);
    double smallest = std::min({redRatio, 1.0, blueRatio});
    return {float(redRatio / smallest), float(1.0 / smallest), float(blueRatio / smallest)};
}

TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains)
{
    // x = R0 - A m' + C t and y = B0 + B m' + C t, with m' = mired - M0; subtracting removes t.
    double x = std::log(double(gains.redGain) / gains.greenGain) - redAtReference;
    double y = std::log(double(gains.blueGain) / gains.greenGain) - blueAtReference;
    double miredOffset = (y - x) / (blueSlope + redSlope);
    double tint = (x + redSlope * miredOffset) / tintSlope;
    return {float(1e6 / (referenceMired + miredOffset)), float(tint)};
}

}
