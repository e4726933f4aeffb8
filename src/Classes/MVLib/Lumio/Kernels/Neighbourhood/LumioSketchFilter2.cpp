/*
 * Inverts the inherited edge value into grey: edge 1 gives black, edge 0 gives white.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSketchFilter2.h"

LumioSketchFilter2::LumioSketchFilter2() : LumioMakersEdgeFilter("vec4(vec3(1.0 - edge), 1.0)") {}
