/*
 * Both constructors build the morphology pair; the default uses radius 1.
 */
#include "src/Classes/MVLib/Lumio/LumioClosingFilter.h"

LumioClosingFilter::LumioClosingFilter() : LumioClosingFilter(1) {}

LumioClosingFilter::LumioClosingFilter(unsigned radius) : LumioMorphologyPairFilter(radius) {}
