/*
 * A LumioMorphologyFilter with Extreme::Maximum and the flag set; the radius is 1 unless given.
 */
#include "src/Classes/MVLib/Lumio/LumioRGBDilationFilter.h"

LumioRGBDilationFilter::LumioRGBDilationFilter() : LumioRGBDilationFilter(1) {}

LumioRGBDilationFilter::LumioRGBDilationFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Maximum, true)
{
}
