#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"

// The corner detector with the Shi-Tomasi measure: a + b - sqrt((a - b)² + 4 z²), sensitivity 1.5.
class LumioShiTomasiFeatureDetectionFilter : public LumioHarrisCornerDetectionFilter {
protected:
    LumioShiTomasiFeatureDetectionFilter();
};
