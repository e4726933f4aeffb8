#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioFastBlurFilter.h"

// The fast blur of the red channel alone, as opaque grey: the blur stage of the Canny edge detector.
class LumioSingleComponentFastBlurFilter : public LumioFastBlurFilter {
protected:
    LumioSingleComponentFastBlurFilter();
};
