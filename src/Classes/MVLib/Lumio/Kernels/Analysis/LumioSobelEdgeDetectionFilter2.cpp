/*
 * Draws the edge filter's magnitude as opaque grey through its output expression.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter2.h"

LumioSobelEdgeDetectionFilter2::LumioSobelEdgeDetectionFilter2() : LumioMakersEdgeFilter("vec4(vec3(edge), 1.0)") {}
