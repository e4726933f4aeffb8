#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyFilter.h"

// Grows bright areas: the largest red within the radius, as opaque grey.
class LumioDilationFilter : public LumioMorphologyFilter {
protected:
    LumioDilationFilter();
    explicit LumioDilationFilter(unsigned radius);
};
