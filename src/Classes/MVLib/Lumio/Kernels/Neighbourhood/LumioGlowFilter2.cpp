/*
 * Output expression: the inverted colour scaled by edge magnitude, with alpha 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioGlowFilter2.h"

LumioGlowFilter2::LumioGlowFilter2() : LumioMakersEdgeFilter("vec4((1.0 - colour.rgb) * edge, 1.0)") {}
