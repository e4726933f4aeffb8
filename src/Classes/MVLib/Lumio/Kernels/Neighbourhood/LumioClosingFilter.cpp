/*
 * Radius 1 by default; the pair base builds both stages with the given radius.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioClosingFilter.h"

LumioClosingFilter::LumioClosingFilter() : LumioClosingFilter(1) {}

LumioClosingFilter::LumioClosingFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
