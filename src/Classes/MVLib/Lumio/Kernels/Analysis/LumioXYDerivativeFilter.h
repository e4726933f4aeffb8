#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"

// The luminance's derivatives for the corner detectors: (dx squared, dy squared, (dx dy + 1) / 2).
class LumioXYDerivativeFilter : public LumioSobelEdgeDetectionFilter {
protected:
    LumioXYDerivativeFilter();
};
