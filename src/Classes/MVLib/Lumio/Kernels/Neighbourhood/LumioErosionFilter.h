#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyFilter.h"

// Shrinks bright areas: the smallest red within the radius, as opaque grey.
class LumioErosionFilter : public LumioMorphologyFilter {
protected:
    LumioErosionFilter();
    explicit LumioErosionFilter(unsigned radius);
};
