/*
 * The minimum of each channel, alpha included, over the radius; radius 1 by default.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBErosionFilter.h"

LumioRGBErosionFilter::LumioRGBErosionFilter() : LumioRGBErosionFilter(1) {}

LumioRGBErosionFilter::LumioRGBErosionFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Minimum, true) {}
