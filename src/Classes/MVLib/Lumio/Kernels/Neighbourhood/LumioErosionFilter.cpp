/*
 * The minimum red over the radius, written as opaque grey; radius 1 by default.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioErosionFilter.h"

LumioErosionFilter::LumioErosionFilter() : LumioErosionFilter(1) {}

LumioErosionFilter::LumioErosionFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Minimum, false) {}
