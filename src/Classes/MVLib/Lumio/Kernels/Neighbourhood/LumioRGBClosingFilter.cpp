/*
 * Radius 1 by default; the pair base builds both per-channel stages with the given radius.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBClosingFilter.h"

LumioRGBClosingFilter::LumioRGBClosingFilter() : LumioRGBClosingFilter(1) {}

LumioRGBClosingFilter::LumioRGBClosingFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
