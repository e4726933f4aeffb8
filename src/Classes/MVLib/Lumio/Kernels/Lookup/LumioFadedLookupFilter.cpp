/*
 * Binds this look to the lookup picture "lookup_faded.png".
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioFadedLookupFilter.h"

LumioFadedLookupFilter::LumioFadedLookupFilter() : LumioLookupPresetFilter("LumioFadedLookupFilter", "lookup_faded.png")
{
}
