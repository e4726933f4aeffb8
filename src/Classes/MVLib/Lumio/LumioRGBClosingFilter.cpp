/*
 * Builds the filter as a LumioMorphologyPairFilter of the given radius, 1 by default.
 */
#include "src/Classes/MVLib/Lumio/LumioRGBClosingFilter.h"

LumioRGBClosingFilter::LumioRGBClosingFilter() : LumioRGBClosingFilter(1) {}

LumioRGBClosingFilter::LumioRGBClosingFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
