#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdEdgeDetectionFilter.h"

// Dark lines on white: white where one minus the Sobel magnitude reaches the threshold.
class LumioThresholdSketchFilter : public LumioThresholdEdgeDetectionFilter {
protected:
    LumioThresholdSketchFilter();
};
