/*
 * Reuses the Harris pipeline, swapping in another corner-measure expression and sensitivity.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioShiTomasiFeatureDetectionFilter.h"

LumioShiTomasiFeatureDetectionFilter::LumioShiTomasiFeatureDetectionFilter()
    : LumioHarrisCornerDetectionFilter(cornerMeasureShader("a + b - sqrt((a - b) * (a - b) + 4.0 * z * z)"))
{
    setSensitivity(1.5);
}
