#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"

// The corner detector with Noble's measure: (a b - z²) / (a + b).
class LumioNobleCornerDetectionFilter : public LumioHarrisCornerDetectionFilter {
protected:
    LumioNobleCornerDetectionFilter();
};
