#pragma once
#include "platform/av/capture/CaptureTypes.h"

// The simulated sensor's white-balance model: the device gains that make a light of a given colour
// temperature and tint neutral, and back. In log space the gain ratios are linear in mired (1e6 / kelvin)
// and tint:
//     ln(red / green)  = R0 - A * (mired - M0) + C * tint
//     ln(blue / green) = B0 + B * (mired - M0) + C * tint
// so warm light (more mired) needs less red and more blue gain, and a green cast (positive tint) needs less
// green. The two equations have a non-zero determinant, so the conversion inverts exactly for any gains
// whose ratios are positive. Gains come out scaled so that the smallest is 1, as the platform's are.
namespace av::whitebalance {

WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint values);
TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains);

}
