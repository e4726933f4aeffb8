#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"

// A colour halftone: in each cell, one round dot per channel, the darker the channel at the cell's centre the
// larger its dot, laid over the picture.
class LumioHalftoneColorFilter : public LumioPixellateFilter {
protected:
    LumioHalftoneColorFilter();
};
