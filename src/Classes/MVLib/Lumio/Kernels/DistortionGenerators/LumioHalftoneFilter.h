#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"

// Black dots on white, one per cell, larger where the cell is darker (half the cell wide on black).
class LumioHalftoneFilter : public LumioPixellateFilter {
protected:
    LumioHalftoneFilter();
};
