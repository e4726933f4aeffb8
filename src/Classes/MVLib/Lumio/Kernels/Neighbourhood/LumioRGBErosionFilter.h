#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyFilter.h"

// Shrinks bright areas per channel: the smallest value of each channel within the radius.
class LumioRGBErosionFilter : public LumioMorphologyFilter {
protected:
    LumioRGBErosionFilter();
    explicit LumioRGBErosionFilter(unsigned radius);
};
