/*
 * The maximum red over the radius, written as opaque grey; radius 1 by default.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioDilationFilter.h"

LumioDilationFilter::LumioDilationFilter() : LumioDilationFilter(1) {}

LumioDilationFilter::LumioDilationFilter(unsigned radius) : LumioMorphologyFilter(radius, Extreme::Maximum, false) {}
