#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupPresetFilter.h"

// A warm look: golden highlights, softened blue. From "lookup_warm.png".
class LumioWarmLookupFilter : public LumioLookupPresetFilter {
protected:
    LumioWarmLookupFilter();
};
