/*
 * Builds the lookup preset filter from its name and the image lookup_warm.png.
 */
#include "src/Classes/MVLib/Lumio/LumioWarmLookupFilter.h"

LumioWarmLookupFilter::LumioWarmLookupFilter() : LumioLookupPresetFilter("LumioWarmLookupFilter", "lookup_warm.png") {}
