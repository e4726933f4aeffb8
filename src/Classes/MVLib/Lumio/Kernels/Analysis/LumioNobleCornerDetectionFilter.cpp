#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioNobleCornerDetectionFilter.h"

// A flat area has a + b = 0: the small term keeps 0 / 0 out of the framebuffer.
LumioNobleCornerDetectionFilter::LumioNobleCornerDetectionFilter()
    : LumioHarrisCornerDetectionFilter(cornerMeasureShader("(a * b - z * z) / (a + b + 0.00001)"))
{
}
