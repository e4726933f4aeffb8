#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"

// A pencil sketch: the Sobel edge detection inverted, dark lines on white.
class LumioSketchFilter : public LumioSobelEdgeDetectionFilter {
protected:
    LumioSketchFilter();
};
