#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupPresetFilter.h"

// A faded look: lifted blacks, lowered contrast and colour. From "lookup_faded.png".
class LumioFadedLookupFilter : public LumioLookupPresetFilter {
protected:
    LumioFadedLookupFilter();
};
