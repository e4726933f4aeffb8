/*
 * The maximum of each channel, alpha included, over the radius; radius 1 by default.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBDilationFilter.h"

LumioRGBDilationFilter::LumioRGBDilationFilter() : LumioRGBDilationFilter(1) {}

LumioRGBDilationFilter::LumioRGBDilationFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Maximum, true)
{
}
