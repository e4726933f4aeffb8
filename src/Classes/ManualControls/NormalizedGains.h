#pragma once
#include "platform/av/capture/CaptureTypes.h"

// White-balance gains a device accepts: each within 1 .. `maxGain`; a gain that is not a number becomes 1.
av::WhiteBalanceGains normalizedGains(av::WhiteBalanceGains gains, float maxGain);
