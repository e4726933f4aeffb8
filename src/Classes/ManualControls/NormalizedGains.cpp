/*
 * Clamps each white-balance gain into 1..maxGain, with NaN taken as 1.
 */
#include "src/Classes/ManualControls/NormalizedGains.h"

#include <cmath>

namespace {

float normalized(float gain, float maxGain)
{
    if (std::isnan(gain) || gain < 1)
        gain = 1;
    // A maxGain below 1 wins over the floor, so every gain comes out as maxGain.
    return gain > maxGain ? maxGain : gain;
}

}

av::WhiteBalanceGains normalizedGains(av::WhiteBalanceGains gains, float maxGain)
{
    return {normalized(gains.redGain, maxGain), normalized(gains.greenGain, maxGain),
            normalized(gains.blueGain, maxGain)};
}
