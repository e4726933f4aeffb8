#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"

// The Gaussian blur of the red channel alone, as opaque grey: for pictures already turned to grey.
class LumioSingleComponentGaussianBlurFilter : public LumioGaussianBlurFilter {
protected:
    LumioSingleComponentGaussianBlurFilter();
};
