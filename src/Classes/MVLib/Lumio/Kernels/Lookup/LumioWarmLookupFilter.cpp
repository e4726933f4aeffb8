/*
 * Builds the warm preset by giving the preset base its filter name and lookup image.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioWarmLookupFilter.h"

LumioWarmLookupFilter::LumioWarmLookupFilter() : LumioLookupPresetFilter("LumioWarmLookupFilter", "lookup_warm.png") {}
