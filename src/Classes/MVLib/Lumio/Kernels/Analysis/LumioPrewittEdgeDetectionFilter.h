#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"

// Edge strength with the Prewitt weights (all 1) over the luminance, as grey.
class LumioPrewittEdgeDetectionFilter : public LumioSobelEdgeDetectionFilter {
protected:
    LumioPrewittEdgeDetectionFilter();
};
