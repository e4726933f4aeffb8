/*
 * Dilation is the morphology filter taking the maximum; the default radius is 1.
 */
#include "src/Classes/MVLib/Lumio/LumioDilationFilter.h"

LumioDilationFilter::LumioDilationFilter() : LumioDilationFilter(1) {}

LumioDilationFilter::LumioDilationFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Maximum, false) {}
