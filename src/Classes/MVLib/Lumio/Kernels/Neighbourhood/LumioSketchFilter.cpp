/*
 * Grey from the Sobel magnitude: one minus magnitude times edgeStrength, so edges darken.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSketchFilter.h"

LumioSketchFilter::LumioSketchFilter()
    : LumioSobelEdgeDetectionFilter(magnitudeFragmentShader("1.0 - length(vec2(h, v)) * edgeStrength"))
{
}
