/*
 * Passes the base edge filter an expression writing edge as opaque grey.
 */
#include "src/Classes/MVLib/Lumio/LumioSobelEdgeDetectionFilter2.h"

LumioSobelEdgeDetectionFilter2::LumioSobelEdgeDetectionFilter2() : LumioMakersEdgeFilter("vec4(vec3(edge), 1.0)") {}
