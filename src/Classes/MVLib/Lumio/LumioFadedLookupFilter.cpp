#include "src/Classes/MVLib/Lumio/LumioFadedLookupFilter.h"

// A lookup preset filter built from the lookup_faded.png image.
LumioFadedLookupFilter::LumioFadedLookupFilter() : LumioLookupPresetFilter("LumioFadedLookupFilter", "lookup_faded.png")
{
}
