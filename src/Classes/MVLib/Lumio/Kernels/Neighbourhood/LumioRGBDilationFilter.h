#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyFilter.h"

// Grows bright areas per channel: the largest value of each channel within the radius.
class LumioRGBDilationFilter : public LumioMorphologyFilter {
protected:
    LumioRGBDilationFilter();
    explicit LumioRGBDilationFilter(unsigned radius);
};
