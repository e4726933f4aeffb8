/*
 * A LumioMorphologyFilter with Extreme::Minimum and the flag set; the radius is 1 unless given.
 */
#include "src/Classes/MVLib/Lumio/LumioRGBErosionFilter.h"

LumioRGBErosionFilter::LumioRGBErosionFilter() : LumioRGBErosionFilter(1) {}

LumioRGBErosionFilter::LumioRGBErosionFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Minimum, true) {}
