/*
 * Radius 1 by default; the pair base builds both stages with the given radius.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioOpeningFilter.h"

LumioOpeningFilter::LumioOpeningFilter() : LumioOpeningFilter(1) {}

LumioOpeningFilter::LumioOpeningFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
