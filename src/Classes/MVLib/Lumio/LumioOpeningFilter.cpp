/*
 * Builds the filter as a LumioMorphologyPairFilter; the default constructor uses radius 1.
 */
#include "src/Classes/MVLib/Lumio/LumioOpeningFilter.h"

LumioOpeningFilter::LumioOpeningFilter() : LumioOpeningFilter(1) {}

LumioOpeningFilter::LumioOpeningFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
