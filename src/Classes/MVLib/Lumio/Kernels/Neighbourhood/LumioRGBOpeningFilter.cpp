/*
 * Radius 1 by default; the pair base builds both per-channel stages with the given radius.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBOpeningFilter.h"

LumioRGBOpeningFilter::LumioRGBOpeningFilter() : LumioRGBOpeningFilter(1) {}

LumioRGBOpeningFilter::LumioRGBOpeningFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
